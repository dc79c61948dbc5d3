#include <gtest/gtest.h>

#include "module/common/frame_timing.h"

namespace orbulet {
namespace {

TEST(FrameTimingTest, FrameStartOffsetFractionAndShutter) {
  const struct {
    A_long current_time, time_step, local_time_step;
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
  const FrameTiming t = MakeFrameTiming(in_data);
  EXPECT_EQ(t.frame_start, 0);
  EXPECT_EQ(t.frame_offset, 100);
}

}  // namespace
}  // namespace orbulet
