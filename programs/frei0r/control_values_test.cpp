/*
 * Checks the value readers with tables of inputs and expected results, most of them at or just
 * past a limit. An expected std::nullopt stands for refused input. The time tests feed ModuleTime
 * the same arithmetic hosts use and compare exact integers, so a rounding slip of one unit fails.
 * Nothing is shared between the tests but the NaN and infinity constants.
 */
#include "programs/frei0r/control_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orbulet_frei0r {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ControlValuesTest, FractionsOutsideZeroToOneAreClampedAndNaNRefused) {
  struct Case {
    double value;
    std::optional<double> read;
    bool clamped;
  };
  // The NaN row expects false because the reader leaves the flag alone, and it starts as false for
  // each case.
  const Case cases[] = {
      {0.0, 0.0, false}, {0.3, 0.3, false}, {1.0, 1.0, false},  {-0.5, 0.0, true},
      {1.5, 1.0, true},  {kInf, 1.0, true}, {-kInf, 0.0, true}, {kNaN, std::nullopt, false},
  };
  for (const Case& c : cases) {
    bool clamped = false;
    EXPECT_EQ(ReadFraction(c.value, clamped), c.read) << c.value;
    EXPECT_EQ(clamped, c.clamped) << c.value;
  }
}

// The controls keep the default step of 0, so no snapping takes part and the plain linear mapping
// is what is compared.
TEST(ControlValuesTest, FractionsSpanTheControlsRangeBothWays) {
  Control slider;
  slider.low = -2.0;
  slider.high = 2.0;
  EXPECT_EQ(ValueOfFraction(slider, 0.0), -2.0);
  EXPECT_EQ(ValueOfFraction(slider, 0.75), 1.0);
  EXPECT_EQ(FractionOfValue(slider, 1.0), 0.75);
  Control angle;
  angle.low = kAngleLow;
  angle.high = kAngleHigh;
  // The angle defaults come back exactly from their fractions.
  for (double degrees : {360.0, -45.0, 0.0}) {
    // The fractions are 0.75, 0.46875 and 0.5, all exact in binary, which is why EXPECT_EQ on
    // doubles holds.
    EXPECT_EQ(ValueOfFraction(angle, FractionOfValue(angle, degrees)), degrees);
  }
}

TEST(ControlValuesTest, PopupsTakeEntryTextOrNumberButNoSeparator) {
  Control popup;
  popup.choices = {"Explosive", "Twirl", "(-", "Jet"};
  struct Case {
    std::string text;
    std::optional<int> choice;
  };
  // An empty {} means no choice. "3" is in range but names the separator, so it is refused like
  // the text "(-" itself, while "Jet" is 4 because separators count in the numbering.
  // "99999999999" overflows an int and matches no entry either.
  const Case cases[] = {
      {"Explosive", 1}, {"Jet", 4},          {"2", 2},           {"4", 4},
      {"(-", {}},       {"3", {}},           {"0", {}},          {"5", {}},
      {"-1", {}},       {"twirl", {}},       {"Twirl ", {}},     {"", {}},
      {"2x", {}},       {"99999999999", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPopup(popup, c.text), c.choice) << '"' << c.text << '"';
  }
}

TEST(ControlValuesTest, TimeUnitsAreTheHostsMillisecondsOrSeconds) {
  EXPECT_EQ(ReadTimeUnit("auto"), TimeUnit::kHost);
  EXPECT_EQ(ReadTimeUnit("ms"), TimeUnit::kMilliseconds);
  EXPECT_EQ(ReadTimeUnit("s"), TimeUnit::kSeconds);
  // Matching is exact: case, spaces and longer spellings all count as unknown.
  for (const char* text : {"", "S", "sec", "msec", "1", " s", "Auto"}) {
    EXPECT_EQ(ReadTimeUnit(text), std::nullopt) << text;
  }
}

// Frame n reaches the module at orbulet render's time of frame n, from the
// times each host computes for it.
TEST(ControlValuesTest, HostFrameTimesBecomeTheRenderersFrameTimes) {
  const host::FrameRate thirty{30, 1};
  const host::FrameRate ntsc{30000, 1001};
  // At 30000/1001 the last frame reaches 1001000000 units, still below the limit of 1073741823, so
  // none of these times may be clamped.
  for (int n : {0, 1, 7, 29, 30, 45, 1000, 108000, 1000000}) {
    // Starts as true, so the checks for false show that ModuleTime writes the flag even when
    // nothing is clamped.
    bool clamped = true;
    // ffmpeg: pts times the time base, in milliseconds.
    EXPECT_EQ(ModuleTime(n * (1.0 / 30) * 1000, TimeUnit::kMilliseconds, 0.0, thirty, clamped), n);
    EXPECT_FALSE(clamped);
    // MLT: position over the profile's frame rate, in seconds.
    EXPECT_EQ(ModuleTime(static_cast<double>(n) / 30, TimeUnit::kSeconds, 0.0, thirty, clamped), n);
    EXPECT_EQ(ModuleTime(n * (1001.0 / 30000) * 1000, TimeUnit::kMilliseconds, 0.0, ntsc, clamped),
              host::TimeOfFrame(n, ntsc));
    EXPECT_FALSE(clamped);
    // GStreamer: a source whose buffers start at 10 s, offset back.
    EXPECT_EQ(ModuleTime(10.0 + n / 30.0, TimeUnit::kSeconds, -10.0, thirty, clamped), n);
    EXPECT_FALSE(clamped);
  }
}

TEST(ControlValuesTest, TimesTheModuleCannotHoldAreClamped) {
  const host::FrameRate thirty{30, 1};
  const A_long latest = std::numeric_limits<A_long>::max() / 2;
  struct Case {
    double time;
    A_long module_time;
  };
  // The last row lies one second, or 30 units, past the limit: finite, ordinary input rather than
  // an extreme. NaN goes to 0, not to the latest time.
  const Case cases[] = {{-1.0, 0}, {-kInf, 0}, {kNaN, 0}, {kInf, latest}, {1e300, latest},
                        {latest / 30.0 + 1.0, latest}};
  for (const Case& c : cases) {
    bool clamped = false;
    EXPECT_EQ(ModuleTime(c.time, TimeUnit::kSeconds, 0.0, thirty, clamped), c.module_time) << c.time;
    EXPECT_TRUE(clamped) << c.time;
  }
}

TEST(ControlValuesTest, FrameRatesReadBackAsTheyAreWritten) {
  EXPECT_EQ(FrameRateText({30, 1}), "30");
  EXPECT_EQ(FrameRateText({30000, 1001}), "30000/1001");
}

// Whole numbers, ratios and decimals as editors show them; the terms are
// capped as in scene files, which bounds the module's work for a frame.
TEST(ControlValuesTest, FrameRatesAreWholeRatiosOrDecimals) {
  struct Case {
    const char* text;
    // A pair has equality built in, so both terms are compared in one EXPECT_EQ.
    std::optional<std::pair<A_u_long, A_long>> rate;
  };
  using Rate = std::pair<A_u_long, A_long>;
  // "1000000/1000000" comes back unreduced, while the decimal "12.5" is reduced from 125/10.
  // "1000.0" guards the whole-number exception to the NTSC rule. "30." and ".5" lack digits on one
  // side of the dot, and "1e3" shows that exponents are refused for rates.
  const Case cases[] = {
      {"30", Rate{30, 1}},
      {"30000/1001", Rate{30000, 1001}},
      {"25.0", Rate{25, 1}},
      {"12.5", Rate{25, 2}},
      {"29.97", Rate{30000, 1001}},
      {"23.976", Rate{24000, 1001}},
      {"59.94", Rate{60000, 1001}},
      {"1000.0", Rate{1000, 1}},
      {"1000000", Rate{1000000, 1}},
      {"1000000/1000000", Rate{1000000, 1000000}},
      {"0.5", Rate{1, 2}},
      {"1000001", std::nullopt},
      {"1000000000", std::nullopt},
      {"30/1000001", std::nullopt},
      {"0", std::nullopt},
      {"0.0", std::nullopt},
      {"0/1", std::nullopt},
      {"-30", std::nullopt},
      {"30.", std::nullopt},
      {".5", std::nullopt},
      {"29.97.1", std::nullopt},
      {"1e3", std::nullopt},
      {"30 ", std::nullopt},
      {"", std::nullopt},
      {"30/", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<host::FrameRate> rate = ReadFrameRate(c.text);
    // ASSERT stops the test on a mismatch, so the dereference of c.rate below is reached with both
    // values present.
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << '"' << c.text << '"';
    if (rate) {
      EXPECT_EQ(Rate(rate->scale, rate->step), *c.rate) << '"' << c.text << '"';
    }
  }
}

TEST(ControlValuesTest, OffsetsAreFiniteSeconds) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  // The limit of 1e7 is inclusive both ways. Exponents are accepted here, unlike in frame rates,
  // but leading spaces and unit suffixes are not.
  const Case cases[] = {{"0", 0.0},          {"-10", -10.0},          {"2.5", 2.5},
                        {"1e7", 1e7},        {"-1e7", -1e7},          {"1.5e7", std::nullopt},
                        {"inf", std::nullopt}, {"nan", std::nullopt}, {"10s", std::nullopt},
                        {"", std::nullopt},  {" 1", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSeconds(c.text), c.seconds) << '"' << c.text << '"';
  }
  EXPECT_EQ(SecondsText(-10.0), "-10");
  EXPECT_EQ(SecondsText(2.5), "2.5");
}

}  // namespace
}  // namespace orbulet_frei0r
