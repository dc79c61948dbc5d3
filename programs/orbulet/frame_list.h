// Which frames a command renders, written as image-sequence tools and
// render-farm managers write them. One grammar for every command that takes
// --frames:
//
//   LIST  = PART { "," PART }       spaces may stand around each part
//   PART  = A                        a single frame
//         | A "-" B                  A to B inclusive; counts down when B < A
//         | A "-" B "x" S            every S-th frame from A towards B
//         | A "-" B ":" S            the same, as farm managers write it
//
// Frames are whole numbers from 0 to 2147483647 and S is 1 or more. The
// frames come out in the order the list names them, each once (a frame
// named again keeps its first place): "24-1" renders 24 first, "1, 5-7"
// renders 1, 5, 6, 7 and "0-10x5" and "0-10:5" both render 0, 5, 10.
#pragma once

#include <string_view>
#include <vector>

namespace cli {

// One part of a list: from `first` towards `last` (either way round) in
// steps of `step`, ends included when the step lands on them.
struct FrameRange {
  int first = 0;
  int last = 0;
  int step = 1;

  // Throws std::invalid_argument with the accepted forms on a bad part.
  static FrameRange Parse(std::string_view text);

  // How many frames the range holds.
  long long Count() const;
};

class FrameList {
 public:
  // The most frames one command renders: far beyond any real sequence, and
  // small enough that the list itself is never a memory problem.
  static constexpr long long kMaxFrames = 1'000'000;

  // Throws std::invalid_argument naming the faulty part.
  static FrameList Parse(std::string_view text);

  // In the order the list names them, each frame once; never empty.
  const std::vector<int>& frames() const { return frames_; }

 private:
  std::vector<int> frames_;
};

}  // namespace cli
