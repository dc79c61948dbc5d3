// The picture the panel shows: a rendered frame as an 8-bit RGBA PNG in
// memory, straight alpha as the module wrote it. 8-bit frames keep every
// value (the bytes decode to what `orbulet render` writes); 16-bit and float
// frames are converted to 8 bits the way the host converts depths, since a
// browser shows 8 bits anyway.
#pragma once

#include <vector>

#include "host/core/session/owned_world.h"

namespace preview {

std::vector<unsigned char> EncodePicturePng(const host::OwnedWorld& frame);

}  // namespace preview
