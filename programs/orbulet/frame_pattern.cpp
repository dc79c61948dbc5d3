/*
 * Splits an output pattern into the text before and after its one frame number, with the number's
 * width and fill, so that Format only has to join the pieces. '#' runs and '%' conversions end up
 * in the same form. The range parser below is separate: it reads "A-B" or "A" and accepts no
 * descending range.
 */
#include "frame_pattern.h"

#include <charconv>
#include <stdexcept>

namespace cli {
namespace {

[[noreturn]] void Refuse(std::string_view pattern, std::string_view why) {
  throw std::invalid_argument("bad output pattern \"" + std::string(pattern) + "\": " +
                              std::string(why) +
                              " (write the frame number once, as a run of '#' or as %04d)");
}

// Reads the digits of a conversion such as "%04d" from text[at] (just past the
// '%'); returns the index of the 'd' and sets width and fill, or npos when
// the conversion is not a plain decimal one.
std::size_t ReadDecimalConversion(std::string_view text, std::size_t at, int& width,
                                  char& fill) {
  // A leading 0 is the zero-fill flag, not part of the width: "%04d" gives fill '0' and width 4,
  // "%4d" a space and 4.
  fill = ' ';
  if (at < text.size() && text[at] == '0') {
    fill = '0';
    ++at;
  }
  std::size_t digits_end = at;
  while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') {
    ++digits_end;
  }
  // Stays 0 for "%d", which means no padding.
  width = 0;
  if (digits_end > at) {
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + digits_end, width);
    if (error != std::errc() || end != text.data() + digits_end || width > 32) {
      return std::string_view::npos;
    }
  }
  if (digits_end >= text.size() || text[digits_end] != 'd') {
    return std::string_view::npos;
  }
  return digits_end;
}

}  // namespace

FramePattern FramePattern::Parse(std::string_view pattern) {
  FramePattern result;
  bool found = false;
  // Where literal text goes: the prefix until the frame number is found, the suffix from then on.
  std::string* piece = &result.prefix_;
  // Shared by both notations, so a mix such as "f%04d_#.png" is refused as a second number just
  // like two '#' runs.
  const auto take_frame_number = [&](int width, char fill) {
    if (found) {
      Refuse(pattern, "the frame number appears more than once");
    }
    found = true;
    result.width_ = width;
    result.fill_ = fill;
    piece = &result.suffix_;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
        piece->push_back('%');
        ++i;
        continue;
      }
      int width = 0;
      char fill = '0';
      const std::size_t end = ReadDecimalConversion(pattern, i + 1, width, fill);
      if (end == std::string_view::npos) {
        Refuse(pattern, "only a decimal conversion such as %04d may follow '%'");
      }
      take_frame_number(width, fill);
      // Moves to the 'd'; the loop's own step then goes past it.
      i = end;
    } else if (c == '#') {
      std::size_t end = i;
      while (end < pattern.size() && pattern[end] == '#') {
        ++end;
      }
      // The run's length is the width: "####" gives 4, so frame 7 becomes "0007".
      take_frame_number(static_cast<int>(end - i), '0');
      i = end - 1;
    } else {
      piece->push_back(c);
    }
  }
  if (!found) {
    Refuse(pattern, "it holds no frame number");
  }
  return result;
}

std::string FramePattern::Format(int frame) const {
  const std::string digits = std::to_string(frame);
  const std::size_t width = static_cast<std::size_t>(width_);
  // The comparison comes before the subtraction because both are unsigned: for frame 12 in a field
  // of 1, width - size would wrap to a huge count instead of giving no fill.
  const std::string fill(digits.size() < width ? width - digits.size() : 0, fill_);
  return prefix_ + fill + digits + suffix_;
}

FrameRange FrameRange::Parse(std::string_view text) {
  const auto refuse = [&](std::string_view why) -> FrameRange {
    throw std::invalid_argument("bad frame range \"" + std::string(text) + "\": " +
                                std::string(why) + " (write A-B, e.g. 0-47, or a single frame)");
  };
  const auto read = [&](std::string_view part, int& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && error == std::errc() && end == part.data() + part.size();
  };
  FrameRange range;
  // The first dash splits the text, so "-5" has an empty first end and "1-2-3" a second end of
  // "2-3"; `read` refuses both, as it wants a number that fills its part.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!read(text, range.first)) {
      return refuse("not a frame number");
    }
    range.last = range.first;
  } else if (!read(text.substr(0, dash), range.first) ||
             !read(text.substr(dash + 1), range.last)) {
    return refuse("both ends must be whole frame numbers, 0 or more");
  }
  if (range.first < 0) {
    return refuse("frames start at 0");
  }
  // Also keeps out a negative last frame, since the first is known to be 0 or more here.
  if (range.last < range.first) {
    return refuse("the last frame comes before the first");
  }
  return range;
}

}  // namespace cli
