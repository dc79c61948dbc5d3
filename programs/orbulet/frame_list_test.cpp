/*
 * Pins down the list grammar with two tables: texts with the exact frames they give, in order, and
 * texts that must throw. Both go through FrameList::Parse, so splitting, range parsing and
 * expansion are tested together.
 */
#include "programs/orbulet/frame_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace cli {
namespace {

TEST(FrameList, ReadsTheFormsOfSequenceToolsAndFarmManagersInTheirOrder) {
  // Rows with a step cover ranges that land on their end ("1-10x3") and ranges that stop short of
  // it ("1-9x3"). Those near 2147483647 would overflow an int if the expansion counted in one.
  const struct {
    const char* text;
    std::vector<int> frames;
  } cases[] = {
      {"7", {7}},
      {"1-4", {1, 2, 3, 4}},
      {"4-1", {4, 3, 2, 1}},  // counts down
      {"1-10x3", {1, 4, 7, 10}},
      {"1-9x3", {1, 4, 7}},
      {"7-20:2", {7, 9, 11, 13, 15, 17, 19}},
      {"10-1x3", {10, 7, 4, 1}},
      {"10-2:3", {10, 7, 4}},
      {"5-5x4", {5}},
      {"1,5,10-12", {1, 5, 10, 11, 12}},
      {"3, 5-7", {3, 5, 6, 7}},  // spaces after commas
      {" 3 ,\t5 ", {3, 5}},
      {"9,3-4,0", {9, 3, 4, 0}},                            // the order given
      {"2-4,3,2", {2, 3, 4}},                               // each frame once
      {"3-1,1-3", {3, 2, 1}},
      {"2147483646-2147483647", {2147483646, 2147483647}},  // ends at the largest frame
      {"2147483647-2147483645", {2147483647, 2147483646, 2147483645}},
      {"2147483640-2147483647x5", {2147483640, 2147483645}},
      {"0-2147483647x2147483647", {0, 2147483647}},
      {"2147483647-0:2147483647", {2147483647, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameList::Parse(c.text).frames(), c.frames) << c.text;
  }
}

TEST(FrameList, RefusesBadPartsAndListsTooLongToHold) {
  // The last text has two parts that are each within the limit but together name 1,000,002 frames,
  // so the limit must hold for the sum.
  for (const char* text :
       {"", " ", ",", "1,", "1,,2", "1, ,2", "-", "5-", "-5", "-5-2", "a-b", "1-2-3", "1.5-4",
        "1 -2", "1- 2", "1-4x0", "1-4:0", "1-4x-1", "4x2", "4:2", "1-4x", "1-4:", "1-4x2x2",
        "1-4x2:2", "1-10y2", "2147483648", "0-2147483648", "0-2000000", "2000000-0",
        "0-999999,1000000-1000001"}) {
    EXPECT_THROW(FrameList::Parse(text), std::invalid_argument) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace cli
