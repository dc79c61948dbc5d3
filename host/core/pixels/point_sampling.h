// Nearest and bilinear samples of a world at a 16.16 fixed-point position.
//
// Conventions: pixel (i, j) has its centre at the integer position (i, j)
// and covers [i - 0.5, i + 0.5) x [j - 0.5, j + 0.5). Positions outside the
// world read the nearest edge pixel (clamp to edge).
#pragma once

#include <algorithm>
#include <cstdint>

#include "sdk/effect_api.h"
#include "host/core/pixels/pixel_traits.h"

namespace host {

inline A_long ClampIndex(std::int64_t i, A_long size) {
  return static_cast<A_long>(std::clamp<std::int64_t>(i, 0, size - 1));
}

// The pixel whose centre is nearest; a position halfway between two centres
// takes the one to the right (below).
template <typename Pixel>
Pixel NearestSample(const PF_EffectWorld& world, PF_Fixed x, PF_Fixed y) {
  const std::int64_t half = PF_FIXED_ONE / 2;
  const A_long i = ClampIndex((std::int64_t{x} + half) >> 16, world.width);
  const A_long j = ClampIndex((std::int64_t{y} + half) >> 16, world.height);
  return *PixelAt<Pixel>(world, i, j);
}

// Bilinear interpolation between the four centres around the position, each
// neighbour clamped to the edge. Integer depths weigh in exact 16.16 integer
// arithmetic and round to nearest; float weighs in double.
template <typename Pixel>
Pixel BilinearSample(const PF_EffectWorld& world, PF_Fixed x, PF_Fixed y) {
  const std::int64_t x0 = std::int64_t{x} >> 16;  // floor
  const std::int64_t y0 = std::int64_t{y} >> 16;
  const std::int64_t fx = x & 0xFFFF;  // fraction beyond the centre x0
  const std::int64_t fy = y & 0xFFFF;
  const Pixel& p00 = *PixelAt<Pixel>(world, ClampIndex(x0, world.width),
                                     ClampIndex(y0, world.height));
  const Pixel& p10 = *PixelAt<Pixel>(world, ClampIndex(x0 + 1, world.width),
                                     ClampIndex(y0, world.height));
  const Pixel& p01 = *PixelAt<Pixel>(world, ClampIndex(x0, world.width),
                                     ClampIndex(y0 + 1, world.height));
  const Pixel& p11 = *PixelAt<Pixel>(world, ClampIndex(x0 + 1, world.width),
                                     ClampIndex(y0 + 1, world.height));
  Pixel out{};
  for (auto channel : kChannels<Pixel>) {
    if constexpr (PixelTraits<Pixel>::kInteger) {
      // At most 32768 * 2^32 per term: far inside 64 bits.
      const std::int64_t one = PF_FIXED_ONE;
      const std::int64_t top =
          (one - fx) * (p00.*channel) + fx * (p10.*channel);
      const std::int64_t bottom =
          (one - fx) * (p01.*channel) + fx * (p11.*channel);
      const std::int64_t sum = (one - fy) * top + fy * bottom;
      out.*channel = static_cast<typename PixelTraits<Pixel>::Channel>(
          (sum + (std::int64_t{1} << 31)) >> 32);
    } else {
      const double wx = static_cast<double>(fx) / PF_FIXED_ONE;
      const double wy = static_cast<double>(fy) / PF_FIXED_ONE;
      const double top = (1.0 - wx) * (p00.*channel) + wx * (p10.*channel);
      const double bottom = (1.0 - wx) * (p01.*channel) + wx * (p11.*channel);
      out.*channel = static_cast<float>((1.0 - wy) * top + wy * bottom);
    }
  }
  return out;
}

}  // namespace host
