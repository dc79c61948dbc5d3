#include "programs/orbulet/frame_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace cli {
namespace {

TEST(FrameRange, ParsesRangesAndSingleFrames) {
  const FrameRange range = FrameRange::Parse("3-47");
  EXPECT_EQ(range.first, 3);
  EXPECT_EQ(range.last, 47);
  const FrameRange single = FrameRange::Parse("5");
  EXPECT_EQ(single.first, 5);
  EXPECT_EQ(single.last, 5);
  for (const char* text : {"", "-", "5-", "-5", "a-b", "9-3", "1-2-3", "1.5-4", " 1-2"}) {
    EXPECT_THROW(FrameRange::Parse(text), std::invalid_argument) << "\"" << text << "\"";
  }
}

TEST(FrameList, ReadsRangesStepsAndListsInTheirOrder) {
  const struct {
    const char* text;
    std::vector<int> frames;
  } cases[] = {
      {"7", {7}},
      {"1-4", {1, 2, 3, 4}},
      {"1-10x3", {1, 4, 7, 10}},
      {"1-9x3", {1, 4, 7}},
      {"1,5,10-12", {1, 5, 10, 11, 12}},
      {"9,3-4,0", {9, 3, 4, 0}},                            // the order given
      {"2-4,3,2", {2, 3, 4}},                               // each frame once
      {"2147483646-2147483647", {2147483646, 2147483647}},  // ends at the largest frame
      {"2147483640-2147483647x5", {2147483640, 2147483645}},
      {"0-2147483647x2147483647", {0, 2147483647}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameList::Parse(c.text).frames(), c.frames) << c.text;
  }
}

TEST(FrameList, RefusesBadPartsAndListsTooLongToHold) {
  for (const char* text : {"", ",", "1,", "1,,2", "1-4x0", "1-4x-1", "4x2", "1-4x", "1-4x2x2",
                           "2147483648", "0-2147483648", "1-10y2", "0-2000000"}) {
    EXPECT_THROW(FrameList::Parse(text), std::invalid_argument) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace cli
