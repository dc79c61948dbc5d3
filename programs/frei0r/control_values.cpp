/*
 * Turns the texts and doubles a frei0r host hands over into the values the filter works with, and
 * writes rates, units and seconds back as text. The readers return nothing for input they refuse,
 * and a value that had to be pulled into range is reported through a `clamped` reference. Slider
 * and angle conversions share the Control's low, high and step. ModuleTime takes a unit and a rate
 * that ReadTimeUnit and ReadFrameRate can supply. No state is kept between calls.
 */
#include "programs/frei0r/control_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <limits>
#include <string>

namespace orbulet_frei0r {
namespace {

constexpr std::string_view kSeparator = "(-";

// Half the range of A_long: room for the steps and shutter offsets the
// module adds to a frame's time.
constexpr double kLatestTime = std::numeric_limits<A_long>::max() / 2;

// Half a unit of the sixth decimal, with room for the rounding of the
// fraction itself.
constexpr double kSixDecimals = 0.5e-6 * (1 + 1e-9);

}  // namespace

// NaN returns before `clamped` is written, so the caller's flag keeps its earlier value in that
// case.
std::optional<double> ReadFraction(double value, bool& clamped) {
  if (std::isnan(value)) {
    return std::nullopt;
  }
  clamped = value < 0.0 || value > 1.0;
  return std::clamp(value, 0.0, 1.0);
}

// Snapping is decided in fraction space, since that is where editors round. With a step of 0.1 on
// 0..150, 0.666667 gives 100.00005, the nearest step is 100, and its fraction 0.66666667 is about
// 3.3e-7 away, so 100 is returned. A fraction further from the step keeps its unrounded value.
double ValueOfFraction(const Control& control, double fraction) {
  const double value = control.low + fraction * (control.high - control.low);
  if (control.step > 0.0) {
    const double stepped = std::round(value / control.step) * control.step;
    if (std::abs(FractionOfValue(control, stepped) - fraction) <= kSixDecimals) {
      return stepped;
    }
  }
  return value;
}

// Needs low and high to differ, as their distance is the divisor.
double FractionOfValue(const Control& control, double value) {
  return (value - control.low) / (control.high - control.low);
}

std::optional<int> ReadPopup(const Control& control, std::string_view text) {
  const auto count = static_cast<int>(control.choices.size());
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number: "2x" parses as 2 but leaves a rest, so it is looked up as an
  // entry. An unknown entry gives the end of the list, which becomes count + 1 and fails the range
  // check below.
  if (error != std::errc() || end != text.data() + text.size()) {
    const auto found = std::find(control.choices.begin(), control.choices.end(), text);
    number = static_cast<int>(found - control.choices.begin()) + 1;
  }
  if (number < 1 || number > count ||
      control.choices[static_cast<std::size_t>(number - 1)] == kSeparator) {
    return std::nullopt;
  }
  return number;
}

std::optional<TimeUnit> ReadTimeUnit(std::string_view text) {
  if (text == "auto") return TimeUnit::kHost;
  if (text == "ms") return TimeUnit::kMilliseconds;
  if (text == "s") return TimeUnit::kSeconds;
  return std::nullopt;
}

// kSeconds leaves the switch, so the final return serves it and the function has a result on every
// path.
std::string_view TimeUnitName(TimeUnit unit) {
  switch (unit) {
    case TimeUnit::kHost: return "auto";
    case TimeUnit::kMilliseconds: return "ms";
    case TimeUnit::kSeconds: break;
  }
  return "s";
}

std::optional<host::FrameRate> ReadFrameRate(std::string_view text) {
  // One term of a rate, from 1 to kMaxRateTerm. from_chars accepts a minus sign, so the lower
  // bound is what refuses "-30" as well as "0".
  const auto whole = [](std::string_view part) -> std::optional<long long> {
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 1 ||
        value > kMaxRateTerm) {
      return std::nullopt;
    }
    return value;
  };
  const auto rate = [](long long scale, long long step) {
    return host::FrameRate{static_cast<A_u_long>(scale), static_cast<A_long>(step)};
  };
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const auto scale = whole(text.substr(0, slash));
    const auto step = whole(text.substr(slash + 1));
    if (!scale || !step) return std::nullopt;
    // The ratio is kept as written, not reduced, because the scale also sets the units ModuleTime
    // counts in.
    return rate(*scale, *step);
  }
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    const auto scale = whole(text);
    if (!scale) return std::nullopt;
    return rate(*scale, 1);
  }
  // Digits on both sides of one dot, read exactly as a ratio of integers.
  const std::string_view integral = text.substr(0, dot);
  const std::string_view fraction = text.substr(dot + 1);
  constexpr std::size_t kMaxDecimals = 6;
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // from_chars would take a sign in either part, hence the digit checks. With at most 7 and 6
  // digits the joined numerator stays below 10^13, well inside a long long.
  if (integral.empty() || fraction.empty() || fraction.size() > kMaxDecimals ||
      integral.size() > 7 || !digits(integral) || !digits(fraction)) {
    return std::nullopt;
  }
  long long denominator = 1;
  for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
  long long numerator = 0;
  std::from_chars(integral.data(), integral.data() + integral.size(), numerator);
  long long decimals = 0;
  std::from_chars(fraction.data(), fraction.data() + fraction.size(), decimals);
  numerator = numerator * denominator + decimals;
  if (numerator == 0) return std::nullopt;
  const double fps = static_cast<double>(numerator) / static_cast<double>(denominator);
  // "29.97" times 1.001 rounds to 30, and 30 / 1.001 is within 0.005 of it, so the rate is
  // 30000/1001. The distance from a whole number matters for "1000.0", which equals 1001 / 1.001
  // but has to stay 1000.
  const long long ntsc = std::llround(fps * 1.001);
  if (ntsc >= 1 && std::abs(fps - static_cast<double>(ntsc) / 1.001) < 0.005 &&
      std::abs(fps - std::round(fps)) >= 0.005 && ntsc * 1000 <= kMaxRateTerm) {
    return rate(ntsc * 1000, 1001);
  }
  const long long common = std::gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  // The denominator is at most 10^6 already, so the numerator alone can pass the limit here.
  if (numerator > kMaxRateTerm) return std::nullopt;
  return rate(numerator, denominator);
}

std::optional<double> ReadSeconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan" as valid doubles, so finiteness is checked separately.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || std::abs(value) > kMaxOffsetSeconds) {
    return std::nullopt;
  }
  return value;
}

std::string SecondsText(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", seconds);
  return text;
}

// The result counts units of 1 / scale seconds, so rate.step plays no part: at 30000/1001, frame 1
// comes at 1001 / 30000 s and gets time 1001. A kHost unit would be read as seconds, so it must be
// resolved first.
A_long ModuleTime(double host_time, TimeUnit unit, double offset_seconds,
                  const host::FrameRate& rate, bool& clamped) {
  const double seconds =
      (unit == TimeUnit::kMilliseconds ? host_time / 1000.0 : host_time) + offset_seconds;
  const double units = seconds * rate.scale;
  // Written as a negated range test because comparisons with NaN are false. NaN then fails the
  // next comparison too and ends at 0.
  clamped = !(units >= 0.0 && units <= kLatestTime);  // NaN included
  if (clamped) {
    return units > kLatestTime ? static_cast<A_long>(kLatestTime) : 0;
  }
  return static_cast<A_long>(std::lround(units));
}

std::string FrameRateText(const host::FrameRate& rate) {
  std::string text = std::to_string(rate.scale);
  if (rate.step != 1) {
    text += "/" + std::to_string(rate.step);
  }
  return text;
}

}  // namespace orbulet_frei0r
