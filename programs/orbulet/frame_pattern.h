// Output file names with the frame number in them.
//
// A pattern holds the frame number once, either as a run of '#' (one digit
// per '#', zero-padded: "frame_####.png" gives "frame_0007.png") or as a
// printf-style decimal conversion ("%d", "%4d", "%04d"). "%%" stands for a
// literal percent sign. A number wider than its field is written in full.
#pragma once

#include <string>
#include <string_view>

namespace cli {

class FramePattern {
 public:
  // Throws std::invalid_argument, naming the fault, when the pattern holds
  // no frame number, more than one, or another '%' conversion.
  static FramePattern Parse(std::string_view pattern);

  // The file name of a frame (frames are never negative, see FrameRange).
  std::string Format(int frame) const;

 private:
  FramePattern() = default;

  std::string prefix_;
  std::string suffix_;
  int width_ = 0;
  char fill_ = '0';
};

// An inclusive range of frame numbers: "A-B" or a single frame "A", with
// 0 <= A <= B.
struct FrameRange {
  int first = 0;
  int last = 0;

  // Throws std::invalid_argument with the accepted forms on a bad range.
  static FrameRange Parse(std::string_view text);
};

}  // namespace cli
