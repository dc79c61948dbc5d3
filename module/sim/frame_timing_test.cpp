/*
 * Checks the values a frame is set up from: the split of the current time into local frames, the
 * factors between host, buffer and working units, and the sine table. Each test fills a zeroed
 * PF_InData with just the fields it needs and builds the object from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/frame_timing.h"
#include "sim/pixel_scale.h"
#include "sim/sine_table.h"

namespace orbulet {
namespace {

// In each row frame_start + frame_offset gives current_time back, so the offset takes the sign of
// the time: -7 with a step of 3 splits into -6 and -1.
TEST(FrameTimingTest, FrameStartOffsetFractionAndShutter) {
  const struct {
    A_long current_time, time_step, local_time_step;
    // 16.16 fixed point, so 32768 is a shutter of 0.5.
    PF_Fixed shutter_angle;
    A_long frame_start, frame_offset;
    double frame_fraction, shutter;
  } cases[] = {
      // Sub-frame time: the local frame starts at 99.
      {100, 3, 3, 0, 99, 1, 1.0 / 3.0, 1.0},
      // On a frame boundary the fraction is 0.
      {120, 4, 4, 32768, 120, 0, 0.0, 0.5},
      // A zero shutter angle means a full frame, scaled by the step ratio.
      {90, 6, 3, 0, 90, 0, 0.0, 2.0},
      // Truncation toward zero before a negative time.
      {-7, 3, 3, 65536, -6, -1, -1.0 / 3.0, 1.0},
  };
  for (const auto& c : cases) {
    PF_InData in_data{};
    in_data.current_time = c.current_time;
    in_data.time_step = c.time_step;
    in_data.local_time_step = c.local_time_step;
    in_data.time_scale = 30;
    in_data.shutter_angle = c.shutter_angle;
    const FrameTiming t = MakeFrameTiming(in_data);
    EXPECT_EQ(t.current_time, c.current_time);
    EXPECT_EQ(t.frame_start, c.frame_start);
    EXPECT_EQ(t.frame_offset, c.frame_offset);
    EXPECT_DOUBLE_EQ(t.frame_fraction, c.frame_fraction);
    EXPECT_DOUBLE_EQ(t.shutter, c.shutter);
    EXPECT_EQ(t.time_scale, 30u);
  }
}

TEST(FrameTimingTest, ZeroLocalStepIsDefined) {
  // Built before the driver's early out tests the step: no undefined cast.
  PF_InData in_data{};
  in_data.current_time = 100;
  in_data.time_step = 1;
  // local_time_step is still 0 here, and the whole time then falls into the offset.
  const FrameTiming t = MakeFrameTiming(in_data);
  EXPECT_EQ(t.frame_start, 0);
  EXPECT_EQ(t.frame_offset, 100);
}

TEST(PixelScaleTest, FactorsBetweenHostAndWorkingUnits) {
  // The pixel aspect enters only the x factor: 2/1 with a downsample of 1/2 gives 0.5 * 0.5 = 0.25
  // across, but 0.5 down.
  const struct {
    PF_RationalScale aspect, downsample_x, downsample_y;
    double inverse_aspect, to_buffer_x, to_buffer_y;
  } cases[] = {
      {{1, 1}, {1, 1}, {1, 1}, 1.0, 1.0, 1.0},
      {{2, 1}, {1, 2}, {1, 2}, 0.5, 0.25, 0.5},
      {{1, 1}, {1, 4}, {1, 3}, 1.0, 0.25, 1.0 / 3.0},
  };
  for (const auto& c : cases) {
    PF_InData in_data{};
    in_data.pixel_aspect_ratio = c.aspect;
    in_data.downsample_x = c.downsample_x;
    in_data.downsample_y = c.downsample_y;
    const PixelScale s = MakePixelScale(in_data);
    EXPECT_EQ(s.inverse_aspect, c.inverse_aspect);
    EXPECT_EQ(s.to_buffer_x, c.to_buffer_x);
    EXPECT_EQ(s.to_buffer_y, c.to_buffer_y);
    EXPECT_EQ(s.to_working_x, 1.0 / c.to_buffer_x);
    EXPECT_EQ(s.to_working_y, 1.0 / c.to_buffer_y);
    EXPECT_EQ(s.to_buffer_x_fixed, c.to_buffer_x * 65536.0);
    // For 1/3 this is about 21845.33, so the fixed factors must keep their fraction.
    EXPECT_EQ(s.to_buffer_y_fixed, c.to_buffer_y * 65536.0);
  }
}

// A global, because the callback is a plain function with no state of its own; a test that reads
// it resets it first.
int sin_calls = 0;
double CountingSin(double v) {
  ++sin_calls;
  return std::sin(v);
}

TEST(SineTableTest, BuildsFromTheHostAndInterpolatesFromAMinusHalf) {
  PF_UtilCallbacks utils{};
  utils.ansi.sin = CountingSin;
  PF_InData in_data{};
  in_data.utils = &utils;
  sin_calls = 0;
  const SineTable table(in_data);
  EXPECT_EQ(sin_calls, 513);
  auto T = [&](int i) { return table.entry(i); };
  EXPECT_EQ(T(100), std::sin(100 * 0.0122718463));

  // The lower index is trunc(a - 0.5), and the weight a - index can leave the range 0 to 1. At 3.2
  // they are 2 and 1.2, so the line through entries 2 and 3 is extended; at -3.2 they are -3 and
  // -0.2, and -3 wraps to 509.
  const struct {
    double a, expected;
  } cases[] = {
      {3.7, 0.3 * T(3) + 0.7 * T(4)},
      {3.2, (1.0 - 1.2) * T(2) + 1.2 * T(3)},
      {-3.2, (1.0 - (-0.2)) * T(509) + (-0.2) * T(510)},
      {0.0, T(0)},
      {0.3, 0.7 * T(0) + 0.3 * T(1)},
      {-1.0, T(511)},
      {128.0, T(128)},
      {511.0, T(511)},  // entry 512 is never read
      {700.0, T(700 % 512)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_DOUBLE_EQ(table.Sin(c.a), c.expected);
  }
  // Whole-number angles read an entry exactly.
  EXPECT_EQ(table.Sin(0.0), 0.0);
  EXPECT_EQ(table.Sin(-1.0), T(511));
  EXPECT_EQ(table.Sin(511.0), T(511));
  EXPECT_EQ(table.Sin(37.0), T(37));
  // The cosine is the sine a quarter turn, 128 entries, further on.
  EXPECT_EQ(table.Cos(0.0), T(128));
  EXPECT_EQ(table.Cos(-128.0), T(0));
}

TEST(SineTableTest, NonFiniteAnglesStayDefined) {
  PF_UtilCallbacks utils{};
  utils.ansi.sin = CountingSin;
  PF_InData in_data{};
  in_data.utils = &utils;
  const SineTable table(in_data);
  EXPECT_TRUE(std::isnan(table.Sin(std::nan(""))));
  EXPECT_FALSE(std::isfinite(table.Sin(INFINITY)));
  // So far beyond a 32-bit index the weight grows huge, so the test asks only for a finite result,
  // not one within -1 to 1.
  EXPECT_TRUE(std::isfinite(table.Sin(1e12)));
}

}  // namespace
}  // namespace orbulet
