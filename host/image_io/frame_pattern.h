// Output file names with the frame number in them.
//
// A pattern holds the frame number once, either as a run of '#' (one digit
// per '#', zero-padded: "frame_####.png" gives "frame_0007.png") or as a
// printf-style decimal conversion ("%d", "%4d", "%04d"). "%%" stands for a
// literal percent sign. A number wider than its field is written in full.
#pragma once

#include <string>
#include <string_view>

namespace host {

class FramePattern {
 public:
  // Throws std::invalid_argument, naming the fault, when the pattern holds
  // no frame number, more than one, or another '%' conversion.
  static FramePattern Parse(std::string_view pattern);
  // The pattern of prefix, a frame number of `width` digits and suffix, the
  // prefix and suffix taken as they are ('#' and '%' included): for names a
  // program makes in a folder the user chose.
  static FramePattern FromParts(std::string prefix, int width, std::string suffix);

  // The file name of a frame (frames are never negative).
  std::string Format(int frame) const;

  // The frame number a file name shows in this pattern's place (digits
  // only, at least as many as the pattern's width, and no wider unless the
  // number needs it), or -1 when the name does not fit.
  long long Match(std::string_view name) const;

 private:
  FramePattern() = default;

  std::string prefix_;
  std::string suffix_;
  int width_ = 0;
  char fill_ = '0';
};

}  // namespace host
