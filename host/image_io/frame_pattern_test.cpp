/*
 * Table-driven tests of FramePattern: the names Parse and Format produce together, the patterns
 * Parse refuses, and the numbers Match reads back from names. Each check prints its pattern or
 * name on failure, which tells the rows of a table apart.
 */
#include "host/image_io/frame_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace host {
namespace {

TEST(FramePattern, FormatsTheFrameNumberInPlace) {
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
  // The last two have no 'd' after the '%': one meets a '.', the other the end of the string.
  for (const char* pattern :
       {"frame.png", "f##_##.png", "f%04d_#.png", "f%s.png", "f%04x.png", "f%.png", "f%"}) {
    EXPECT_THROW(FramePattern::Parse(pattern), std::invalid_argument) << pattern;
  }
}

TEST(FramePattern, MatchesTheNamesItFormats) {
  // With width 4, "00007" parses as 7 but Format writes "0007", so that name is refused, while
  // 12345 needs its five digits.
  const FramePattern pattern = FramePattern::Parse("in.####.png");
  const struct {
    const char* name;
    long long frame;
  } cases[] = {{"in.0007.png", 7}, {"in.12345.png", 12345}, {"in.007.png", -1},
               {"in.00007.png", -1}, {"in.+007.png", -1}, {"in.-007.png", -1},
               {"in.abcd.png", -1}, {"in.0007.tif", -1}, {"in..png", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(pattern.Match(c.name), c.frame) << c.name;
  }
}

}  // namespace
}  // namespace host
