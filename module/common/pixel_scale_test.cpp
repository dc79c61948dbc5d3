/*
 * Runs MakePixelScale over a table of aspect and downsample ratios and compares the resulting
 * factors exactly.
 */
#include "module/common/pixel_scale.h"

#include <gtest/gtest.h>

namespace orbulet {
namespace {

TEST(PixelScaleTest, FactorsBetweenHostAndWorkingUnits) {
  // Second row by hand: aspect 2/1 gives an inverse of 0.5, and downsample 1/2 brings x to 0.25,
  // while y ignores the aspect and stays 0.5.
  const struct {
    PF_RationalScale aspect, downsample_x, downsample_y;
    double inverse_aspect, to_buffer_x, to_buffer_y, stamp_to_buffer_x;
  } cases[] = {
      {{1, 1}, {1, 1}, {1, 1}, 1.0, 1.0, 1.0, 1.0},
      {{2, 1}, {1, 2}, {1, 2}, 0.5, 0.25, 0.5, 0.25},
      {{1, 1}, {1, 4}, {1, 3}, 1.0, 0.25, 1.0 / 3.0, 0.25},
      // (1 * 0.9) / 5 and 0.9 * (1 / 5) differ in the last bit; stamping
      // keeps the second.
      {{10, 9}, {1, 5}, {1, 1}, 0.9, 0.18, 1.0, 0.18000000000000002},
  };
  for (const auto& c : cases) {
    PF_InData in_data{};
    in_data.pixel_aspect_ratio = c.aspect;
    in_data.downsample_x = c.downsample_x;
    in_data.downsample_y = c.downsample_y;
    const PixelScale s = MakePixelScale(in_data);
    // EXPECT_EQ on doubles allows no tolerance, so regrouping a multiplication in MakePixelScale
    // fails here even when only the last bit moves.
    EXPECT_EQ(s.inverse_aspect, c.inverse_aspect);
    EXPECT_EQ(s.to_buffer_x, c.to_buffer_x);
    EXPECT_EQ(s.to_buffer_y, c.to_buffer_y);
    EXPECT_EQ(s.to_working_x, 1.0 / c.to_buffer_x);
    EXPECT_EQ(s.to_working_y, 1.0 / c.to_buffer_y);
    EXPECT_EQ(s.to_buffer_x_fixed, c.to_buffer_x * 65536.0);
    EXPECT_EQ(s.to_buffer_y_fixed, c.to_buffer_y * 65536.0);
    EXPECT_EQ(s.stamp_to_buffer_x, c.stamp_to_buffer_x);
  }
}

}  // namespace
}  // namespace orbulet
