/*
 * Checks the text of an empty report, then the medians, rate and shares of four frames added out
 * of order.
 */
#include "host/render/timing_report.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(TimingReport, CountsWritingInTheFramesTimeAndRate) {
  TimingReport report;
  EXPECT_EQ(report.Summary(1.0), "no frames rendered");
  report.Add({10.0, 5.0});
  report.Add({20.0, 5.0});
  report.Add({40.0, 20.0});
  report.Add({30.0, 10.0});
  EXPECT_EQ(report.MedianWallMs(), 32.5);  // 15, 25, 40, 60
  EXPECT_EQ(report.MedianRenderMs(), 25.0);
  // Render sums to 100 ms and write to 40, so render's share is 100/140, printed as 71 %.
  EXPECT_EQ(report.Summary(2.0),
            "4 frames, median 32.5 ms per frame with writing (render 25.0 ms, write 7.5 ms), "
            "2.00 frames per second over 2.00 s; render 71 %, write 29 % of the frames' time");
}

}  // namespace
}  // namespace host
