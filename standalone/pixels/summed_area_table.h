// Summed-area table of a world's four channels: after one pass over the
// image, the sum of any rectangle of pixels costs four reads per channel.
// Integer depths sum in 64-bit integers (exact for any image size), float in
// double. The table is written once, by Build, and only read afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "effect_api.h"
#include "standalone/pixels/pixel_traits.h"

namespace standalone {

template <typename Sum>
class SummedAreaTable {
 public:
  using Sums = std::array<Sum, 4>;  // alpha, red, green, blue

  template <typename Pixel>
  void Build(const PF_EffectWorld& world) {
    width_ = world.width;
    height_ = world.height;
    sums_.assign(static_cast<std::size_t>(width_ + 1) * (height_ + 1), Sums{});
    for (A_long y = 0; y < height_; ++y) {
      const Pixel* row = PixelAt<Pixel>(world, 0, y);
      Sums running{};
      for (A_long x = 0; x < width_; ++x) {
        const Sums& above = At(x + 1, y);
        Sums& here = At(x + 1, y + 1);
        for (int c = 0; c < 4; ++c) {
          running[c] += static_cast<Sum>(row[x].*kChannels<Pixel>[c]);
          here[c] = above[c] + running[c];
        }
      }
    }
  }

  // Channel sums over columns x0..x1 and rows y0..y1, all inclusive and
  // inside the image.
  Sums RectSum(A_long x0, A_long x1, A_long y0, A_long y1) const {
    const Sums& a = At(x1 + 1, y1 + 1);
    const Sums& b = At(x0, y1 + 1);
    const Sums& c = At(x1 + 1, y0);
    const Sums& d = At(x0, y0);
    Sums out;
    for (int i = 0; i < 4; ++i) out[i] = (a[i] - b[i]) - (c[i] - d[i]);
    return out;
  }

  A_long width() const { return width_; }
  A_long height() const { return height_; }

 private:
  // Entry (x, y) holds the sums of the pixels left of column x and above row y.
  const Sums& At(A_long x, A_long y) const {
    return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x];
  }
  Sums& At(A_long x, A_long y) {
    return sums_[static_cast<std::size_t>(y) * (width_ + 1) + x];
  }

  A_long width_ = 0;
  A_long height_ = 0;
  std::vector<Sums> sums_;
};

}  // namespace standalone
