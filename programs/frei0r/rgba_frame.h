// frei0r frames and the host's worlds: frei0r hands 8-bit RGBA pixels in
// memory order R, G, B, A, straight alpha, rows `stride` pixels apart (frei0r
// says width; ffmpeg 5.1 pads them, see calling_host.h); the module's 8-bit
// worlds hold alpha, red, green, blue with padded rows. The rows are
// converted on the session's runner: a 1080p frame is two million pixels.
#pragma once

#include <cstdint>

#include "host/core/pixels/parallel_for.h"
#include "host/core/session/owned_world.h"

namespace orbulet_frei0r {

host::OwnedWorld WorldFromRgba(const std::uint32_t* pixels, A_long width, A_long height,
                               A_long stride, const host::ParallelFor& rows);

// `world` is 8-bit and of the frame's size; row padding is left alone.
void WriteRgba(const host::OwnedWorld& world, std::uint32_t* pixels, A_long stride,
               const host::ParallelFor& rows);

}  // namespace orbulet_frei0r
