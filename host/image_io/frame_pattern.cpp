/*
 * Turns a pattern into four fields (prefix, width, fill character and suffix) and uses them in
 * both directions. Parse and FromParts build the fields, Format writes a frame number between
 * prefix and suffix, and Match reads one back out of a name. Match ends by calling Format and
 * comparing, so a change to how Format pads also changes which names Match accepts.
 */
#include "host/image_io/frame_pattern.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace host {
namespace {

[[noreturn]] void Refuse(std::string_view pattern, std::string_view why) {
  throw std::invalid_argument("bad frame-number pattern \"" + std::string(pattern) + "\": " +
                              std::string(why) +
                              " (write the frame number once, as a run of '#' or as %04d; "
                              "%% is a literal '%')");
}

// Reads the digits of a conversion such as "%04d" from text[at] (just past the
// '%'); returns the index of the 'd' and sets width and fill, or npos when
// the conversion is not a plain decimal one.
std::size_t ReadDecimalConversion(std::string_view text, std::size_t at, int& width,
                                  char& fill) {
  fill = ' ';
  if (at < text.size() && text[at] == '0') {
    fill = '0';
    ++at;
  }
  std::size_t digits_end = at;
  while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') {
    ++digits_end;
  }
  // Without digits, as in "%d", the width stays 0 and Format adds no padding.
  width = 0;
  if (digits_end > at) {
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + digits_end, width);
    // A width too large for an int fails in from_chars; one that fits is still refused above 32,
    // which bounds the padding a short conversion can ask for.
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

// fill_ keeps its default '0': prefix "a#", width 4 and suffix ".png" give "a#0007.png" for frame
// 7.
FramePattern FramePattern::FromParts(std::string prefix, int width, std::string suffix) {
  FramePattern pattern;
  pattern.prefix_ = std::move(prefix);
  pattern.suffix_ = std::move(suffix);
  pattern.width_ = width;
  return pattern;
}

FramePattern FramePattern::Parse(std::string_view pattern) {
  FramePattern result;
  bool found = false;
  // Literal characters go to the prefix until the frame number is taken, then to the suffix.
  std::string* piece = &result.prefix_;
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
      i = end;
    } else if (c == '#') {
      std::size_t end = i;
      while (end < pattern.size() && pattern[end] == '#') {
        ++end;
      }
      take_frame_number(static_cast<int>(end - i), '0');
      // Stops on the last '#', since the loop's ++i steps past it: in "f_##.png" the run starts at
      // 2, end is 4, the width is 2 and i becomes 3.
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
  // The sizes are unsigned, so they are compared before subtracting; 12345 in a width of 4 would
  // otherwise wrap to a huge count.
  const std::string fill(digits.size() < width ? width - digits.size() : 0, fill_);
  return prefix_ + fill + digits + suffix_;
}

long long FramePattern::Match(std::string_view name) const {
  // Equal length is refused too: it leaves no room for a digit, and digits.front() below needs
  // one.
  if (name.size() <= prefix_.size() + suffix_.size() || !name.starts_with(prefix_) ||
      !name.ends_with(suffix_)) {
    return -1;
  }
  const std::string_view digits =
      name.substr(prefix_.size(), name.size() - prefix_.size() - suffix_.size());
  // Wider than the int Format takes: 2147483648 parses here, is clamped to 2147483647 for Format,
  // and the names then differ, giving -1.
  long long frame = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
  // "-0" parses as 0 and passes the test for negative numbers, so the sign is looked for by
  // itself.
  if (error != std::errc() || end != digits.data() + digits.size() || frame < 0 ||
      digits.front() == '-' || digits.front() == '+') {
    return -1;
  }
  // Only the spelling Format gives, so that one file has one number.
  return Format(static_cast<int>(std::min<long long>(frame, 2147483647))) == name ? frame : -1;
}

}  // namespace host
