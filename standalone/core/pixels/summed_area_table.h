// Summed-area table of a world's four channels: after one pass over the
// image, the sum of any rectangle of pixels costs four reads per channel.
// Integer depths sum in 64-bit integers (exact for any image size), float in
// double. The table is written once, by Build, and only read afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "effect_api.h"
#include "standalone/core/pixels/large_buffer.h"
#include "standalone/core/pixels/pixel_traits.h"

namespace standalone {

template <typename Sum>
class SummedAreaTable {
 public:
  using Sums = std::array<Sum, 4>;  // alpha, red, green, blue

  template <typename Pixel>
  void Build(const PF_EffectWorld& world) {
    width_ = world.width;
    height_ = world.height;
    stride_ = static_cast<std::size_t>(width_) + 1;
    sums_ = LargeBuffer<Sums>(stride_ * (static_cast<std::size_t>(height_) + 1));
    Sums* const table = sums_.data();
    for (std::size_t x = 0; x < stride_; ++x) table[x] = Sums{};
    for (A_long y = 0; y < height_; ++y) {
      const Pixel* row = PixelAt<Pixel>(world, 0, y);
      const Sums* above = table + static_cast<std::size_t>(y) * stride_;
      Sums* here = table + static_cast<std::size_t>(y + 1) * stride_;
      here[0] = Sums{};
      Sum alpha = 0, red = 0, green = 0, blue = 0;  // sums of the row so far
      for (A_long x = 0; x < width_; ++x) {
        alpha += static_cast<Sum>(row[x].alpha);
        red += static_cast<Sum>(row[x].red);
        green += static_cast<Sum>(row[x].green);
        blue += static_cast<Sum>(row[x].blue);
        const Sums& up = above[x + 1];
        here[x + 1] = Sums{up[0] + alpha, up[1] + red, up[2] + green, up[3] + blue};
      }
    }
  }

  // Channel sums over columns x0..x1 and rows y0..y1, all inclusive and
  // inside the image.
  Sums RectSum(A_long x0, A_long x1, A_long y0, A_long y1) const {
    return RectSum(Line(y0), Line(y1 + 1), x0, x1 + 1);
  }

  // Entries of table line y: entry x holds the sums of the pixels left of
  // column x and above row y (0 <= x <= width, 0 <= y <= height).
  const Sums* Line(A_long y) const {
    return sums_.data() + static_cast<std::size_t>(y) * stride_;
  }

  // The rectangle between two table lines and two entry columns:
  // RectSum(Line(y0), Line(y1 + 1), x0, x1 + 1) == RectSum(x0, x1, y0, y1).
  static Sums RectSum(const Sums* top, const Sums* bottom, A_long left,
                      A_long right) {
    const Sums& a = bottom[right];
    const Sums& b = bottom[left];
    const Sums& c = top[right];
    const Sums& d = top[left];
    Sums out;
    for (int i = 0; i < 4; ++i) out[i] = (a[i] - b[i]) - (c[i] - d[i]);
    return out;
  }

  A_long width() const { return width_; }
  A_long height() const { return height_; }

 private:
  A_long width_ = 0;
  A_long height_ = 0;
  std::size_t stride_ = 1;  // entries per table line
  LargeBuffer<Sums> sums_;
};

}  // namespace standalone
