// frei0r frames and the host's worlds: frei0r hands 8-bit RGBA pixels in
// memory order R, G, B, A, straight alpha, rows of exactly width x 4 bytes;
// the module's 8-bit worlds hold alpha, red, green, blue with padded rows.
#pragma once

#include <cstdint>

#include "host/core/session/owned_world.h"

namespace orbulet_frei0r {

host::OwnedWorld WorldFromRgba(const std::uint32_t* pixels, A_long width, A_long height);

// `world` is 8-bit and of the frame's size.
void WriteRgba(const host::OwnedWorld& world, std::uint32_t* pixels);

}  // namespace orbulet_frei0r
