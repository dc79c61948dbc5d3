// The integer depths' channel outputs at and beyond their ends: whatever the
// shading hands them (over-bright, negative, infinite, not a number), a
// channel is cut toward zero into 0 .. max.
#include "module/surface/surface_depth.h"

#include <gtest/gtest.h>

#include <limits>

namespace orbulet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SurfaceDepth, IntegerChannelsAreCutIntoTheirRange) {
  using Eight = SurfaceDepth<PixelDepth::DEPTH_8>;
  using Sixteen = SurfaceDepth<PixelDepth::DEPTH_16>;
  const struct {
    double value;
    int alpha8, color8, alpha16, color16;
  } cases[] = {
      {kNaN, 0, 0, 0, 0},
      {-kInf, 0, 0, 0, 0},
      {-1.0, 0, 0, 0, 0},
      {-0.0, 0, 0, 0, 0},
      {0.0, 0, 0, 0, 0},
      {0.5, 0, 127, 0, 16384},
      {0.9999, 0, 254, 0, 32764},
      {1.0, 1, 255, 1, 32768},
      {254.99, 254, 255, 254, 32768},
      {255.0, 255, 255, 255, 32768},
      {255.5, 255, 255, 255, 32768},
      {32767.9, 255, 255, 32767, 32768},
      {32768.0, 255, 255, 32768, 32768},
      {1e300, 255, 255, 32768, 32768},
      {kInf, 255, 255, 32768, 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Eight::AlphaOut(c.value), c.alpha8);
    EXPECT_EQ(Eight::ColorOut(c.value), c.color8);
    EXPECT_EQ(Sixteen::AlphaOut(c.value), c.alpha16);
    EXPECT_EQ(Sixteen::ColorOut(c.value), c.color16);
  }
}

}  // namespace
}  // namespace orbulet
