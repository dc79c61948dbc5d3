/*
 * Turns the text of a frame list into frame numbers. FrameList::Parse splits the text at commas
 * and hands each trimmed part to FrameRange::Parse, which reads the ends and the step and throws
 * on bad text. The list then expands each range in its direction and drops repeats.
 */
#include "programs/orbulet/frame_list.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace cli {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

FrameRange FrameRange::Parse(std::string_view text) {
  const auto refuse = [&](std::string_view why) -> FrameRange {
    throw std::invalid_argument("bad frame range \"" + std::string(text) +
                                "\": " + std::string(why) +
                                " (write a frame A, a range A-B, counting down when B < A, or "
                                "every S-th frame of it as A-BxS or A-B:S; frames from 0 to "
                                "2147483647)");
  };
  // The number must fill the whole part: "1.5" or " 2" leaves characters unread or fails at once,
  // and a value too large for an int is an error.
  const auto read = [&](std::string_view part, int& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && error == std::errc() && end == part.data() + part.size();
  };
  FrameRange range;
  std::string_view frames = text;
  // Splits at the first mark, so in "1-4x2x2" the step text is "2x2", which `read` refuses.
  const std::size_t step_mark = text.find_first_of("x:");
  if (step_mark != std::string_view::npos) {
    if (!read(text.substr(step_mark + 1), range.step) || range.step < 1) {
      return refuse("the step after 'x' or ':' must be a whole number, 1 or more");
    }
    frames = text.substr(0, step_mark);
    if (frames.find('-') == std::string_view::npos) {
      return refuse("a step needs a range A-B before it");
    }
  }
  const std::size_t dash = frames.find('-');
  if (dash == std::string_view::npos) {
    if (!read(frames, range.first)) {
      return refuse("not a frame number");
    }
    range.last = range.first;
  } else if (!read(frames.substr(0, dash), range.first) ||
             !read(frames.substr(dash + 1), range.last)) {
    return refuse("both ends must be whole frame numbers, 0 or more");
  }
  // A minus sign gets this far only in the second end: "5--3" splits at the first dash and reads
  // -3.
  if (range.first < 0 || range.last < 0) {
    return refuse("frames start at 0");
  }
  return range;
}

// Steps that fit, plus the first frame: "10-1x3" has a span of 9, so 9 / 3 + 1 = 4 frames.
long long FrameRange::Count() const {
  const long long span = static_cast<long long>(last) - first;
  return (span < 0 ? -span : span) / step + 1;
}

FrameList FrameList::Parse(std::string_view text) {
  FrameList list;
  std::unordered_set<int> seen;
  long long named = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part = TrimSpaces(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    const FrameRange range = FrameRange::Parse(part);
    named += range.Count();
    // Tested before the range is expanded, so a huge range costs no memory. Repeats count too:
    // `named` adds up what the parts hold, not the distinct frames.
    if (named > kMaxFrames) {
      throw std::invalid_argument("frame list \"" + std::string(text) + "\" names more than " +
                                  std::to_string(kMaxFrames) +
                                  " frames; split it over several commands");
    }
    // In 64 bits, so that a range ending at the largest int ends.
    const long long step = range.last < range.first ? -range.step : range.step;
    long long frame = range.first;
    // Runs by count rather than by comparing with `last`, so one loop serves both directions and a
    // step that misses the end, as in "1-9x3", which stops at 7.
    for (long long left = range.Count(); left > 0; --left, frame += step) {
      if (seen.insert(static_cast<int>(frame)).second) {
        list.frames_.push_back(static_cast<int>(frame));
      }
    }
    if (comma == std::string_view::npos) break;
    // After a final comma this leaves an empty part for the next pass, which is refused; "1," is
    // therefore an error.
    start = comma + 1;
  }
  return list;
}

}  // namespace cli
