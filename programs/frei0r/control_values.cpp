#include "programs/frei0r/control_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orbulet_frei0r {
namespace {

constexpr std::string_view kSeparator = "(-";

// Half the range of A_long: room for the steps and shutter offsets the
// module adds to a frame's time.
constexpr double kLatestTime = std::numeric_limits<A_long>::max() / 2;

}  // namespace

std::optional<double> ReadFraction(double value, bool& clamped) {
  if (std::isnan(value)) {
    return std::nullopt;
  }
  clamped = value < 0.0 || value > 1.0;
  return std::clamp(value, 0.0, 1.0);
}

double ValueOfFraction(const Control& control, double fraction) {
  return control.low + fraction * (control.high - control.low);
}

double FractionOfValue(const Control& control, double value) {
  return (value - control.low) / (control.high - control.low);
}

std::optional<int> ReadPopup(const Control& control, std::string_view text) {
  const auto count = static_cast<int>(control.choices.size());
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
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
  if (text == "ms") return TimeUnit::kMilliseconds;
  if (text == "s") return TimeUnit::kSeconds;
  return std::nullopt;
}

std::string_view TimeUnitName(TimeUnit unit) {
  return unit == TimeUnit::kMilliseconds ? "ms" : "s";
}

A_long ModuleTime(double host_time, TimeUnit unit, const host::FrameRate& rate,
                  bool& clamped) {
  const double seconds = unit == TimeUnit::kMilliseconds ? host_time / 1000.0 : host_time;
  const double units = seconds * rate.scale;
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
