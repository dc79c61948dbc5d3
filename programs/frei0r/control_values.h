// Reading the values frei0r hosts hand over: doubles in 0..1, popup entries
// as text or number, time units and frame times. Pure functions, so that
// every host's quirks can be tried without a host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "programs/frei0r/controls.h"
#include "host/core/session/render_settings.h"

namespace orbulet_frei0r {

// frei0r doubles lie in 0..1: a value outside is clamped (and `clamped`
// set); NaN is refused.
std::optional<double> ReadFraction(double value, bool& clamped);

// A slider's or an angle's value for a fraction, and back.
double ValueOfFraction(const Control& control, double fraction);
double FractionOfValue(const Control& control, double value);

// The choice number (from 1) for an entry's exact text or its number;
// nothing for an unknown entry, a separator or a number out of range.
std::optional<int> ReadPopup(const Control& control, std::string_view text);

enum class TimeUnit { kMilliseconds, kSeconds };
// "ms" or "s".
std::optional<TimeUnit> ReadTimeUnit(std::string_view text);
std::string_view TimeUnitName(TimeUnit unit);

// The module time of a host's frame time: seconds times the rate's scale,
// rounded to nearest, so that the frame at n / rate seconds gets the time
// orbulet render gives frame n. A time that is negative, not finite or
// beyond what the module's 32-bit times hold (leaving room for the step it
// adds) is clamped into that range and `clamped` set.
A_long ModuleTime(double host_time, TimeUnit unit, const host::FrameRate& rate,
                  bool& clamped);

// "30" or "30000/1001" for a rate.
std::string FrameRateText(const host::FrameRate& rate);

}  // namespace orbulet_frei0r
