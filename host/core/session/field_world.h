// The module's influence field, as the host learns of it through the
// interface: during a frame the module asks the host for a temporary world of
// the output's size at 8 bits per channel and uses each 4-byte pixel as one
// float. The host never reads the module's own types; this is the one place
// on the host side that names that use of a temporary world.
#pragma once

#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/owned_world.h"

namespace host {

struct FrameResult;

// One float per pixel, rows top to bottom.
struct FieldImage {
  A_long width = 0;
  A_long height = 0;
  std::vector<float> values;
};

// The temporary world the module used as its field during `frame`: the first
// 8-bit world it asked for with the size of the frame's output; null when it
// asked for none (an early out).
const OwnedWorld* FieldWorldOf(const FrameResult& frame);

// The float the module stored in pixel (x, y) of its field world.
float FieldValueAt(const OwnedWorld& field, A_long x, A_long y);

// Every value of a field world.
FieldImage ReadField(const OwnedWorld& field);

}  // namespace host
