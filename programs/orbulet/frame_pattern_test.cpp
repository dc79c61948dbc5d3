/*
 * Checks patterns by the file names they produce, the refusal of patterns without exactly one
 * usable frame number, and the range parser with its accepted and refused texts.
 */
#include "frame_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cli {
namespace {

TEST(FramePattern, FormatsTheFrameNumberInPlace) {
  // "%3d" pads with spaces where '#' and "%04d" pad with zeros, and a number may stand in a folder
  // name as well as in the file name.
  const struct {
    const char* pattern;
    int frame;
    const char* file;
  } cases[] = {
      {"out/frame_####.png", 7, "out/frame_0007.png"},
      {"f#.png", 12, "f12.png"},                 // wider than its field: in full
      {"render_%04d.exr", 42, "render_0042.exr"},
      {"a%d.png", 3, "a3.png"},
      {"b%3d.png", 5, "b  5.png"},
      {"100%%_##.png", 1, "100%_01.png"},       // a literal percent sign
      {"dir_#/x.png", 0, "dir_0/x.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FramePattern::Parse(c.pattern).Format(c.frame), c.file) << c.pattern;
  }
}

TEST(FramePattern, RefusesPatternsWithoutExactlyOneFrameNumber) {
  // Covers no number, two numbers in the same or in mixed notation, other conversions, and a '%'
  // with nothing usable after it, including at the very end.
  for (const char* pattern :
       {"frame.png", "f##_##.png", "f%04d_#.png", "f%s.png", "f%04x.png", "f%.png", "f%"}) {
    EXPECT_THROW(FramePattern::Parse(pattern), std::invalid_argument) << pattern;
  }
}

TEST(FrameRange, ParsesRangesAndSingleFrames) {
  const FrameRange range = FrameRange::Parse("3-47");
  EXPECT_EQ(range.first, 3);
  EXPECT_EQ(range.last, 47);
  const FrameRange single = FrameRange::Parse("5");
  EXPECT_EQ(single.first, 5);
  EXPECT_EQ(single.last, 5);
  // "9-3" is refused here because the ends must ascend; " 1-2" because spaces are not skipped.
  for (const char* text : {"", "-", "5-", "-5", "a-b", "9-3", "1-2-3", "1.5-4", " 1-2"}) {
    EXPECT_THROW(FrameRange::Parse(text), std::invalid_argument) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace cli
