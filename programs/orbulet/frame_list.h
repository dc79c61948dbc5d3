// Which frames a command renders, as image-sequence tools write them.
#pragma once

#include <string_view>
#include <vector>

namespace cli {

// An inclusive range of frame numbers: "A-B", every S-th frame of it
// "A-BxS", or a single frame "A", with 0 <= A <= B and S >= 1. Frames are
// whole 32-bit numbers; the range is walked in 64 bits, so a range ending at
// the largest frame number ends.
struct FrameRange {
  int first = 0;
  int last = 0;
  int step = 1;

  // Throws std::invalid_argument with the accepted forms on a bad range.
  static FrameRange Parse(std::string_view text);

  // How many frames the range holds.
  long long Count() const;
};

// Frames as image-sequence tools write them: ranges joined by commas
// ("1,5,10-20", "0-100x2"), in the order given, each frame once (a frame
// named again keeps its first place).
class FrameList {
 public:
  // The most frames one command renders: far beyond any real sequence, and
  // small enough that the list itself is never a memory problem.
  static constexpr long long kMaxFrames = 1'000'000;

  // Throws std::invalid_argument naming the faulty part.
  static FrameList Parse(std::string_view text);

  const std::vector<int>& frames() const { return frames_; }

 private:
  std::vector<int> frames_;
};

}  // namespace cli
