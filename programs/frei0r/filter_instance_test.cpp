/*
 * Checks the filter from a host's side: values go in through the untyped calls a host makes, and
 * rendered frames must equal, pixel for pixel, those HostRender makes with the matching scene
 * values. Small helpers wrap the pointer passing. Messages are remembered per instance, so tests
 * that count them start from a fresh instance and collect what it says. Several tests also assert
 * that the frames they rely on differ, since otherwise a wrong time or a mix-up between instances
 * could pass unseen.
 */
#include "programs/frei0r/filter_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/core/session/fixed_point.h"
#include "programs/frei0r/testing/filter_testing.h"

namespace orbulet_frei0r {
namespace {

using testing::FfmpegMilliseconds;
using testing::kFfmpeg51;
using testing::kMlt;
using testing::HostRender;
using testing::MakeInstance;
using testing::Messages;
using testing::TestFrame;

// 96 is a multiple of 16, so rows aligned to 16 pixels have no padding and the helper below can
// pass plain frames as ffmpeg's. 54 splits into three slices of 18, and the positions used below
// are exact: 0.75 of 54 is 40.5.
constexpr A_long kWidth = 96;
constexpr A_long kHeight = 54;

// Control positions, as published.
constexpr int kFrameRate = 0;
constexpr int kTimeUnit = 1;
constexpr int kRadiusX = 2;
// X and Y are two controls of one point parameter, so from here on a control's position and its
// parameter's number in the store drift further apart: direction is control 6 but parameter 4.
constexpr int kProducerX = 4;
constexpr int kProducerY = 5;
constexpr int kDirection = 6;
constexpr int kVelocity = 7;
constexpr int kBirthRate = 8;
constexpr int kAnimation = 13;
constexpr int kLightColor = 20;
constexpr int kTimeOffset = 32;

// An update as Debian's ffmpeg makes it (times in milliseconds unless the
// Time Unit says otherwise).
std::vector<std::uint32_t> Update(FilterInstance& instance, double time,
                                  const std::vector<std::uint32_t>& frame,
                                  const CallingHost& host = kFfmpeg51) {
  // Filled with a marker so a pixel the instance leaves unwritten fails the comparison instead of
  // passing as black.
  std::vector<std::uint32_t> out(frame.size(), 0xDEADBEEF);
  instance.Update(time, frame.data(), out.data(), host);
  return out;
}

void SetText(FilterInstance& instance, int index, const char* text) {
  instance.SetParam(index, &text);
}

std::string GetText(FilterInstance& instance, int index) {
  const char* text = nullptr;
  // Copied into a string on return, since the instance may replace its buffer at the next read of
  // this control.
  instance.GetParam(index, &text);
  return text;
}

double GetDouble(FilterInstance& instance, int index) {
  double value = -1;
  instance.GetParam(index, &value);
  return value;
}

// With the defaults, frame n as ffmpeg times it is orbulet render's frame n.
TEST(FilterInstanceTest, DefaultFramesAreTheRenderersFrames) {
  Messages messages;
  auto instance = MakeInstance(kWidth, kHeight, messages);
  // One instance renders all four in turn, so anything an earlier frame left behind would show in
  // a later one.
  for (int n : {0, 12, 30, 45}) {
    const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight, n);
    const std::vector<std::uint32_t> expected = HostRender(frame, kWidth, kHeight, n);
    EXPECT_EQ(Update(*instance, FfmpegMilliseconds(n, 30), frame), expected) << "frame " << n;
  }
  EXPECT_TRUE(messages.Said().empty());
}

// frei0r values reach the module as the scene values they stand for.
TEST(FilterInstanceTest, ControlsSetTheModulesValues) {
  Messages messages;
  auto instance = MakeInstance(kWidth, kHeight, messages);
  // Passes the address of its own parameter, which is gone after the call, so SetParam must read
  // the value at once.
  const auto set_double = [&](int index, double value) { instance->SetParam(index, &value); };
  SetText(*instance, kFrameRate, "30000/1001");
  SetText(*instance, kTimeUnit, "s");
  set_double(kRadiusX, 0.08);     // 0..100
  set_double(kProducerX, 0.25);   // of 96
  set_double(kProducerY, 0.75);   // of 54
  // -720 + 0.625 * 1440 = 180, the value expected in the store below.
  set_double(kDirection, 0.625);  // -720..720
  set_double(kVelocity, 0.4);     // 0..5
  set_double(kBirthRate, 0.6);    // 0..5
  SetText(*instance, kAnimation, "Twirl");
  const f0r_param_color_t orange{1.0f, 128 / 255.0f, 0.0f};
  instance->SetParam(kLightColor, &orange);

  const host::FrameRate ntsc{30000, 1001};
  const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
  // The same scene written directly in the module's units: 0.08 of 100 is 8, 0.25 of 96 and 0.75
  // of 54 are 24 and 40.5, 0.4 and 0.6 of 5 are 2 and 3, and Twirl is the third entry. The first
  // arguments are parameter numbers, not the control positions above.
  const auto expected = HostRender(frame, kWidth, kHeight, 40, ntsc, [](host::ParamStore& store) {
    store.SetValue(1, 8.0);
    store.SetPoint(3, 24.0, 40.5);
    store.SetValue(4, 180.0);
    store.SetValue(5, 2.0);
    store.SetValue(6, 3.0);
    store.SetValue(11, 3.0);
    store.SetColorFloat(19, {1.0f, 1.0f, 128 / 255.0f, 0.0f});
  });
  // Frame 40 at 30000/1001 starts at 40 * 1001 / 30000, about 1.3347 seconds. Without the unit set
  // above, this host's time would be read as milliseconds.
  EXPECT_EQ(Update(*instance, 40 * 1001.0 / 30000, frame), expected);
  EXPECT_EQ(GetText(*instance, kAnimation), "Twirl");
  EXPECT_EQ(GetText(*instance, kFrameRate), "30000/1001");
  // Exact equality holds because 40.5 / 54 is exactly 0.75 in binary.
  EXPECT_EQ(GetDouble(*instance, kProducerY), 0.75);
  EXPECT_TRUE(messages.Said().empty());
}

// GStreamer reads every default and sets it back on each new instance: the
// round trip must leave the frames as they were.
TEST(FilterInstanceTest, DefaultsReadAndSetBackRenderTheSameFrames) {
  Messages messages;
  auto untouched = MakeInstance(kWidth, kHeight, messages);
  auto round_trip = MakeInstance(kWidth, kHeight, messages);
  for (int i = 0; i < static_cast<int>(testing::TestCatalog()->controls.size()); ++i) {
    // GetParam writes a double, a colour or a pointer depending on the control, so one piece of
    // storage serves all; the type in the catalog decides below how it is used.
    union {
      double number;
      f0r_param_color_t color;
      const char* text;
    } value{};
    round_trip->GetParam(i, &value);
    if (testing::TestCatalog()->controls[static_cast<std::size_t>(i)].f0r_type ==
        F0R_PARAM_STRING) {
      const std::string copy = value.text;  // the instance may reuse its buffer
      SetText(*round_trip, i, copy.c_str());
    } else {
      round_trip->SetParam(i, &value);
    }
  }
  const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
  for (double seconds : {0.5, 1.5}) {
    // The round trip has also set the time unit, to its default of auto, so both are told seconds
    // here; otherwise 0.5 from the ffmpeg host would be read as milliseconds.
    SetText(*untouched, kTimeUnit, "s");
    SetText(*round_trip, kTimeUnit, "s");
    EXPECT_EQ(Update(*round_trip, seconds, frame), Update(*untouched, seconds, frame)) << seconds;
  }
  EXPECT_TRUE(messages.Said().empty());
}

// Editors store each default as a fraction with six decimals (Kdenlive) or
// six significant digits (MLT's XML): read back, each gives the module's
// default exactly, so a project at its defaults renders as the defaults do.
TEST(FilterInstanceTest, DefaultsAsEditorsStoreThemAreTheModulesDefaults) {
  Messages messages;
  auto untouched = MakeInstance(kWidth, kHeight, messages);
  for (const char* format : {"%.6f", "%g"}) {
    auto stored = MakeInstance(kWidth, kHeight, messages);
    for (int i = 0; i < static_cast<int>(testing::TestCatalog()->controls.size()); ++i) {
      const Control& control = testing::TestCatalog()->controls[static_cast<std::size_t>(i)];
      if (control.f0r_type != F0R_PARAM_DOUBLE) continue;
      char text[32];
      std::snprintf(text, sizeof text, format, control.default_fraction);
      const double written = std::strtod(text, nullptr);
      stored->SetParam(i, &written);
      // What the module reads: sliders and angles in 16.16, points in
      // pixels.
      const auto module_value = [&](FilterInstance& instance) {
        // Compares what the module would see, not the fractions, which may differ in their last
        // digits. Six decimals may be off by 0.0000005, which over a range of 1440 is 0.00072,
        // about 47 steps of 1/65536, so a small loss in storage is enough to fail.
        const double fraction = GetDouble(instance, i);
        return control.kind == ControlKind::kSlider || control.kind == ControlKind::kAngle
                   ? host::ToFixed(control.low + fraction * (control.high - control.low))
                   : host::ToFixed(fraction * (control.kind == ControlKind::kPointX ? kWidth
                                                                                   : kHeight));
      };
      EXPECT_EQ(module_value(*stored), module_value(*untouched)) << control.name << " as " << text;
    }
    const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
    EXPECT_EQ(Update(*stored, FfmpegMilliseconds(30, 30), frame),
              Update(*untouched, FfmpegMilliseconds(30, 30), frame))
        << format;
  }
  EXPECT_TRUE(messages.Said().empty());
}

// Each case sends its bad value twice to a fresh instance, then checks the value read back and
// that one message came. Refused values must leave the default; clamped ones must take the nearer
// end.
TEST(FilterInstanceTest, BadValuesAreRefusedOrClampedAndSaidOnce) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(FilterInstance&)> set;
    std::function<std::string(FilterInstance&)> read;
    std::string value_after;
    // Compared as a prefix only, so the explanation or the kept value may follow.
    std::string message;
  };
  const auto set_double = [](int index, double value) {
    // Copies index and value into the returned function, which outlives this call, and passes the
    // address of its own copy.
    return [=](FilterInstance& instance) { instance.SetParam(index, &value); };
  };
  const auto set_text = [](int index, const char* text) {
    return [=](FilterInstance& instance) { SetText(instance, index, text); };
  };
  const auto read_double = [](int index) {
    return [=](FilterInstance& instance) { return std::to_string(GetDouble(instance, index)); };
  };
  const auto read_text = [](int index) {
    return [=](FilterInstance& instance) { return GetText(instance, index); };
  };
  const f0r_param_color_t nan_color{kNaN, 0.0f, 0.0f};
  // Red too high and blue too low in one colour: the two clamps must still make a single message,
  // while the green in between stays 0.5.
  const f0r_param_color_t bright{2.0f, 0.5f, -1.0f};
  const Case cases[] = {
      {"NaN slider", set_double(kVelocity, kNaN), read_double(kVelocity), "0.200000",
       "Velocity: nan is not a number; the value stays"},
      {"slider above 1", set_double(kVelocity, 1.5), read_double(kVelocity), "1.000000",
       "Velocity: 1.5 lies outside 0 to 1; clamped to 1"},
      {"point below 0", set_double(kProducerX, -3), read_double(kProducerX), "0.000000",
       "Producer X: -3 lies outside 0 to 1; clamped to 0"},
      {"unknown entry", set_text(kAnimation, "Spiral"), read_text(kAnimation), "Explosive",
       "Animation: \"Spiral\" is not an entry"},
      {"separator", set_text(kAnimation, "7"), read_text(kAnimation), "Explosive",
       "Animation: \"7\" is not an entry"},
      {"frame rate beyond scenes' limit", set_text(kFrameRate, "1000000000"),
       read_text(kFrameRate), "30", "Frame Rate: \"1000000000\" is not a frame rate"},
      {"frame rate step beyond the limit", set_text(kFrameRate, "30/1000001"),
       read_text(kFrameRate), "30", "Frame Rate: \"30/1000001\" is not a frame rate"},
      {"zero frame rate", set_text(kFrameRate, "0/1"), read_text(kFrameRate), "30",
       "Frame Rate: \"0/1\" is not a frame rate"},
      {"unknown unit", set_text(kTimeUnit, "frames"), read_text(kTimeUnit), "auto",
       "Time Unit: \"frames\" is not a time unit (auto, ms or s); keeping auto"},
      {"offset not a number", set_text(kTimeOffset, "10s"), read_text(kTimeOffset), "0",
       "Time Offset: \"10s\" is not a number of seconds"},
      {"offset beyond the limit", set_text(kTimeOffset, "1e300"), read_text(kTimeOffset), "0",
       "Time Offset: \"1e300\" is not a number of seconds"},
      {"NaN colour", [&](FilterInstance& i) { i.SetParam(kLightColor, &nan_color); },
       [](FilterInstance& i) {
         f0r_param_color_t c{};
         i.GetParam(kLightColor, &c);
         return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
       },
       "1.000000 1.000000 1.000000", "Light Color: a channel is not a number; the colour stays"},
      {"colour out of range", [&](FilterInstance& i) { i.SetParam(kLightColor, &bright); },
       [](FilterInstance& i) {
         f0r_param_color_t c{};
         i.GetParam(kLightColor, &c);
         return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
       },
       "1.000000 0.500000 0.000000", "Light Color: a channel lies outside 0 to 1; clamped"},
  };
  for (const Case& c : cases) {
    Messages messages;
    auto instance = MakeInstance(kWidth, kHeight, messages);
    // MLT sends every value on every frame: said once all the same.
    c.set(*instance);
    c.set(*instance);
    EXPECT_EQ(c.read(*instance), c.value_after) << c.what;
    const std::vector<std::string> said = messages.Said();
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0].substr(0, c.message.size()), c.message) << c.what;
  }
}

// The quote is cut at 64 characters, so a megabyte of text must not reach the report; 600 leaves
// room for the rest of the message, which carries the control's explanation.
TEST(FilterInstanceTest, ALongBadTextIsQuotedShortened) {
  Messages messages;
  auto instance = MakeInstance(kWidth, kHeight, messages);
  const std::string huge(1 << 20, 'x');
  SetText(*instance, kAnimation, huge.c_str());
  ASSERT_EQ(messages.Said().size(), 1u);
  EXPECT_LT(messages.Said()[0].size(), 600u);
}

// With Time Unit at its default each host's own times give frame n; an
// explicit unit overrides the host's.
TEST(FilterInstanceTest, TheTimeUnitFollowsTheCallingHost) {
  const CallingHost gstreamer{HostKind::kGstreamer, 0, "libgstfrei0r.so"};
  const CallingHost unknown{};
  struct Case {
    const char* what;
    const CallingHost& host;
    const char* unit;    // nullptr: the default
    const char* rate;    // nullptr: the default
    const char* offset;  // nullptr: the default
    // 40 * 1000 / 30 is 1333.3 in milliseconds, or 1.3333 in seconds; with an offset of -10 the
    // host's 11.3333 comes back to the same frame.
    double time;         // of frame 40
    host::FrameRate rendered_rate;
  };
  const host::FrameRate thirty{30, 1};
  const host::FrameRate ntsc{30000, 1001};
  const Case cases[] = {
      {"ffmpeg, milliseconds", kFfmpeg51, nullptr, nullptr, nullptr, 40 * 1000.0 / 30, thirty},
      {"MLT, seconds", kMlt, nullptr, nullptr, nullptr, 40 / 30.0, thirty},
      {"GStreamer, seconds", gstreamer, nullptr, nullptr, nullptr, 40 / 30.0, thirty},
      {"another host, frei0r's seconds", unknown, nullptr, nullptr, nullptr, 40 / 30.0, thirty},
      {"MLT told milliseconds", kMlt, "ms", nullptr, nullptr, 40 * 1000.0 / 30, thirty},
      {"ffmpeg told seconds", kFfmpeg51, "s", nullptr, nullptr, 40 / 30.0, thirty},
      {"MLT at 29.97", kMlt, nullptr, "29.97", nullptr, 40 * 1001.0 / 30000, ntsc},
      {"GStreamer from 10 s", gstreamer, nullptr, nullptr, "-10", 10 + 40 / 30.0, thirty},
  };
  const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
  // Neighbouring frames must differ, or a result one frame off would pass.
  ASSERT_NE(HostRender(frame, kWidth, kHeight, 40), HostRender(frame, kWidth, kHeight, 39));
  for (const Case& c : cases) {
    Messages messages;
    auto instance = MakeInstance(kWidth, kHeight, messages);
    if (c.unit) SetText(*instance, kTimeUnit, c.unit);
    if (c.rate) SetText(*instance, kFrameRate, c.rate);
    if (c.offset) SetText(*instance, kTimeOffset, c.offset);
    EXPECT_EQ(Update(*instance, c.time, frame, c.host),
              HostRender(frame, kWidth, kHeight, 40, c.rendered_rate))
        << c.what;
    const std::vector<std::string> said = messages.Said();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(said.empty()) << c.what << ": " << said.front();
  }
}

// ffmpeg 5.1 hands frames whose rows are 16-pixel aligned: each row renders
// as the unpadded frame's row, and the padding is left as it was. An ffmpeg
// never tried passes such frames through, saying how to pad them.
TEST(FilterInstanceTest, PaddedRowsRenderAsTheFramesRows) {
  const CallingHost untried{HostKind::kFfmpeg, 10 << 16 | 4 << 8 | 100, "libavfilter.so.10"};
  constexpr A_long kRows = 20;
  constexpr std::uint32_t kPadding = 0x5A5A5A5A;
  struct Case {
    const CallingHost& host;
    A_long width;
    A_long stride;
    bool rendered;
  };
  // Width rounded up to a multiple of 16 gives ffmpeg 5.1's stride: 20 becomes 32, 100 becomes
  // 112, 48 stays. For the untried host the width that is already such a multiple renders; at 20
  // its rows are taken as unpadded and copied.
  const Case cases[] = {{kFfmpeg51, 3, 16, true},  {kFfmpeg51, 20, 32, true},
                        {kFfmpeg51, 31, 32, true}, {kFfmpeg51, 100, 112, true},
                        {kFfmpeg51, 48, 48, true}, {untried, 20, 20, false},
                        {untried, 32, 32, true}};
  for (const Case& c : cases) {
    const std::string what = HostName(c.host) + " at width " + std::to_string(c.width);
    const std::vector<std::uint32_t> frame = TestFrame(c.width, kRows);
    std::vector<std::uint32_t> padded(static_cast<std::size_t>(c.stride) * kRows, kPadding);
    for (A_long y = 0; y < kRows; ++y) {
      std::copy_n(frame.begin() + y * c.width, c.width, padded.begin() + y * c.stride);
    }
    const std::vector<std::uint32_t> expected =
        c.rendered ? HostRender(frame, c.width, kRows, 30) : frame;
    Messages messages;
    auto instance = MakeInstance(c.width, kRows, messages);
    // The second round shows that the message for a frame passed through is not repeated.
    for (int repeat = 0; repeat < 2; ++repeat) {
      // Starts with the padding marker, so a write past the end of a row is seen below.
      std::vector<std::uint32_t> out(padded.size(), kPadding);
      instance->Update(FfmpegMilliseconds(30, 30), padded.data(), out.data(), c.host);
      for (A_long y = 0; y < kRows; ++y) {
        const auto row = out.begin() + y * c.stride;
        EXPECT_TRUE(std::equal(row, row + c.width, expected.begin() + y * c.width))
            << what << ", row " << y;
        EXPECT_TRUE(std::all_of(row + c.width, row + c.stride,
                                [](std::uint32_t p) { return p == kPadding; }))
            << what << ", padding of row " << y;
      }
    }
    const std::vector<std::string> said = messages.Said();
    if (c.rendered) {
      EXPECT_TRUE(said.empty()) << what << ": " << said.front();
    } else {
      ASSERT_EQ(said.size(), 1u) << what;  // once, however many frames
      EXPECT_NE(said[0].find("pad=ceil(iw/16)*16"), std::string::npos) << said[0];
    }
  }
}

// MLT's sliced mode: one instance of a slice's height, updated once per
// slice of the same frame with pointers into it.
TEST(FilterInstanceTest, ASlicedInstancePassesFramesThroughAndSaysWhy) {
  constexpr A_long kSlices = 3;
  Messages messages;
  auto instance = MakeInstance(kWidth, kHeight / kSlices, messages);
  // Counted in pixels: 96 * 18 = 1728, the distance from one slice's pointers to the next.
  const std::size_t slice = static_cast<std::size_t>(kWidth) * (kHeight / kSlices);
  for (int n : {0, 1, 2}) {
    const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight, n);
    std::vector<std::uint32_t> out(frame.size(), 0);
    for (A_long s = 0; s < kSlices; ++s) {
      instance->Update(n / 30.0, frame.data() + s * slice, out.data() + s * slice, kMlt);
    }
    if (n > 0) {
      EXPECT_EQ(out, frame) << "frame " << n;
    } else {  // the first slice could not know yet
      // The first slice is left out, as it may have been rendered before the second one gave the
      // split away.
      EXPECT_TRUE(std::equal(out.begin() + slice, out.end(), frame.begin() + slice));
    }
  }
  const std::vector<std::string> said = messages.Said();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("slices of 96x18"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("threads"), std::string::npos) << said[0];
}

// Covers 0 on either side, one pixel above the limit, and a height above 2147483647, which would
// not fit a signed 32-bit side if it were cast before the check.
TEST(FilterInstanceTest, SizesBeyondWhatTheEffectRendersAreRefused) {
  Messages messages;
  for (const auto& [width, height] : std::vector<std::pair<unsigned, unsigned>>{
           {0, 10}, {10, 0}, {FilterInstance::kMaxSide + 1, 10}, {10, 4'000'000'000u}}) {
    EXPECT_THROW(FilterInstance(testing::TestCatalog(), width, height, messages.Sink()),
                 std::invalid_argument)
        << width << "x" << height;
  }
}

// -40 and -1000 are milliseconds here, far above the limit for missing times, so they are clamped
// to 0 and not counted as frames. Both give the same text, hence one message.
TEST(FilterInstanceTest, TimesBeforeZeroRenderAsTimeZeroWithOneMessage) {
  Messages messages;
  auto instance = MakeInstance(kWidth, kHeight, messages);
  const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
  const std::vector<std::uint32_t> at_zero = Update(*instance, 0.0, frame);
  EXPECT_EQ(Update(*instance, -40.0, frame), at_zero);
  EXPECT_EQ(Update(*instance, -1000.0, frame), at_zero);
  EXPECT_EQ(messages.Said().size(), 1u);
}

// ffmpeg 5.1 hands over INT64_MIN pts times the time base when it copied a
// frame to repack its rows; such frames are counted from the first.
TEST(FilterInstanceTest, FramesWithoutATimeAreCountedFromTheFirst) {
  const std::vector<std::uint32_t> frame = TestFrame(kWidth, kHeight);
  // The input is the same throughout, so only the time can tell the frames apart; without this
  // check an instance stuck at frame 0 could pass.
  ASSERT_NE(HostRender(frame, kWidth, kHeight, 24), HostRender(frame, kWidth, kHeight, 0));
  // About -3.07e20, far below the -1e12 under which a time counts as missing.
  const double ffmpeg_no_time = -9223372036854775808.0 * (1.0 / 30) * 1000;
  for (double no_time : {ffmpeg_no_time, std::numeric_limits<double>::quiet_NaN()}) {
    Messages messages;
    auto instance = MakeInstance(kWidth, kHeight, messages);
    // Every update must run, though only 0, 12 and 24 are compared: the count moves on by one with
    // each, so a skipped or doubled step shows in the later two.
    for (int n = 0; n <= 24; ++n) {
      const std::vector<std::uint32_t> out = Update(*instance, no_time, frame);
      if (n % 12 == 0) {
        EXPECT_EQ(out, HostRender(frame, kWidth, kHeight, n)) << "frame " << n;
      }
    }
    const std::vector<std::string> said = messages.Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("counted"), std::string::npos) << said[0];
  }
}

// Instances share only the catalog (module, controls, thread pool): several
// rendering at once, on their own threads and sharing the pool, give each
// the frames it gives alone. Under ThreadSanitizer this is the race check.
TEST(FilterInstanceTest, InstancesRenderAtOnceAsTheyDoAlone) {
  constexpr int kThreads = 4;
  const std::vector<int> frames = {10, 25, 40};
  // Indexed by thread, then by frame. Sized before the threads start, so the elements keep their
  // place and each thread fills its own without a lock.
  std::vector<std::vector<std::vector<std::uint32_t>>> alone(kThreads);
  std::vector<std::vector<std::vector<std::uint32_t>>> together(kThreads);
  const auto run = [&](int t, std::vector<std::vector<std::uint32_t>>& results) {
    Messages messages;
    auto instance = MakeInstance(kWidth, kHeight, messages);
    // 0.2 to 0.5, so each instance has its own birth rate, and its own input frame below; results
    // that landed in the wrong instance would not match.
    const double birth_rate = 0.2 + 0.1 * t;
    instance->SetParam(kBirthRate, &birth_rate);
    SetText(*instance, kAnimation, t % 2 == 0 ? "Vortex" : "Fire");
    for (int n : frames) {
      results.push_back(Update(*instance, FfmpegMilliseconds(n, 30), TestFrame(kWidth, kHeight, t)));
    }
  };
  // One after another first: these are the reference the parallel run must equal.
  for (int t = 0; t < kThreads; ++t) run(t, alone[t]);
  std::vector<std::thread> threads;
  // std::thread copies its arguments, so std::ref is needed for the results to land in
  // together[t]. The copied run still refers to frames, which stays alive until every thread is
  // joined.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(run, t, std::ref(together[t]));
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(together[t], alone[t]) << "instance " << t;
  }
  EXPECT_NE(alone[0], alone[1]);  // the instances did differ
}

}  // namespace
}  // namespace orbulet_frei0r
