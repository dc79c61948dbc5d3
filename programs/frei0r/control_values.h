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

// A slider's or an angle's value for a fraction, and back. A fraction within
// half a unit of the sixth decimal of a step of the control's display
// (see Control::step) gives that step exactly: editors store fractions with
// six decimals, and 0.666667 of 0..150 means 100, not 100.00005.
double ValueOfFraction(const Control& control, double fraction);
double FractionOfValue(const Control& control, double value);

// The choice number (from 1) for an entry's exact text or its number;
// nothing for an unknown entry, a separator or a number out of range.
std::optional<int> ReadPopup(const Control& control, std::string_view text);

// kHost: the unit of the host that calls the filter (see calling_host.h).
enum class TimeUnit { kHost, kMilliseconds, kSeconds };
// "auto", "ms" or "s".
std::optional<TimeUnit> ReadTimeUnit(std::string_view text);
std::string_view TimeUnitName(TimeUnit unit);

// The largest term of a frame rate, as in scene files: the module's work
// for one frame grows with the rate (a particle batch per frame of a
// particle's life), so a larger one would hold a host for minutes a frame.
inline constexpr long long kMaxRateTerm = 1'000'000;

// A frame rate as hosts and people write it: "30", "30000/1001", "25.0",
// "29.97". A decimal within 0.005 frames per second of an NTSC rate
// (n x 1000/1001: 23.976, 29.97, 59.94) is that rate, as editors mean it;
// any other decimal is its exact ratio ("12.5" is 25/2). Nothing for zero,
// a negative or malformed rate, or a term beyond kMaxRateTerm.
std::optional<host::FrameRate> ReadFrameRate(std::string_view text);

// Seconds as text ("-10", "2.5"): finite, at most kMaxOffsetSeconds either way.
inline constexpr double kMaxOffsetSeconds = 1e7;
std::optional<double> ReadSeconds(std::string_view text);

// The module time of a host's frame time (in `unit`, kHost resolved) plus
// `offset_seconds`: seconds times the rate's scale, rounded to nearest, so
// that the frame at n / rate seconds gets the time orbulet render gives
// frame n. A time that is negative, not finite or beyond what the module's
// 32-bit times hold (leaving room for the step it adds) is clamped into that
// range and `clamped` set.
A_long ModuleTime(double host_time, TimeUnit unit, double offset_seconds,
                  const host::FrameRate& rate, bool& clamped);

// "30" or "30000/1001" for a rate.
std::string FrameRateText(const host::FrameRate& rate);
// "0", "-10", "2.5" for seconds.
std::string SecondsText(double seconds);

}  // namespace orbulet_frei0r
