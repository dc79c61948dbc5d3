// Test helper: a world of any depth whose rows are padded with a marker
// value, so a test sees both a wrong stride and a write beyond a row.
#pragma once

#include <cstddef>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/pixels/pixel_traits.h"

namespace host::testing {

template <typename Pixel>
class TestWorld {
 public:
  static constexpr A_long kPadPixels = 3;

  TestWorld(A_long width, A_long height, Pixel pad = Pixel{})
      : stride_(width + kPadPixels),
        pixels_(static_cast<std::size_t>(stride_) * height, pad) {
    world_.data = pixels_.data();
    world_.width = width;
    world_.height = height;
    world_.rowbytes = static_cast<A_long>(stride_ * sizeof(Pixel));
  }

  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Pixel& at(A_long x, A_long y) {
    return pixels_[static_cast<std::size_t>(y) * stride_ + x];
  }
  const Pixel& at(A_long x, A_long y) const {
    return pixels_[static_cast<std::size_t>(y) * stride_ + x];
  }
  // The padding pixel i (0 <= i < kPadPixels) after row y.
  const Pixel& pad(A_long i, A_long y) const { return at(world_.width + i, y); }

  PF_EffectWorld* world() { return &world_; }
  A_long width() const { return world_.width; }
  A_long height() const { return world_.height; }

 private:
  A_long stride_;
  std::vector<Pixel> pixels_;
  PF_EffectWorld world_{};
};

}  // namespace host::testing
