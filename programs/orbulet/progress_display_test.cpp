#include "programs/orbulet/progress_display.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace cli {
namespace {

TEST(ProgressDisplay, EachStyleShowsWhatItShould) {
  const struct {
    ProgressStyle style;
    const char* expected;    // must appear
    const char* unexpected;  // must not
  } cases[] = {
      // The bar: frames done of the total, the frames in flight at their
      // progress, the file lines above it.
      {ProgressStyle::kBar, "1/4 frames", nullptr},
      // Lines: the file lines alone, nothing redrawn.
      {ProgressStyle::kLines, "frame 7: f_7.png\n", "\r"},
      {ProgressStyle::kQuiet, nullptr, "frame"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    {
      ProgressDisplay display(out, c.style, 4, 2);
      display.FrameProgress(0, 7, 1.0);
      display.FrameProgress(1, 8, 0.5);
      display.FrameDone({"frame 7: f_7.png", 7, "f_7.png", std::nullopt, {}});
      display.SlotIdle(0);
      display.Finish();
    }
    const std::string text = out.str();
    if (c.expected) {
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
    if (c.unexpected) {
      EXPECT_EQ(text.find(c.unexpected), std::string::npos) << text;
    }
    if (c.style == ProgressStyle::kBar) {
      EXPECT_NE(text.find("frame 7: f_7.png\n"), std::string::npos) << text;
      EXPECT_NE(text.find("8:50%"), std::string::npos) << text;
      EXPECT_NE(text.find("left"), std::string::npos) << text;
      EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");  // the bar's line cleared at the end
    }
  }
}

}  // namespace
}  // namespace cli
