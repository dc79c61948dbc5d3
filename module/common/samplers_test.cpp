/*
 * Exercises the parameter samplers against a fake host. A test plants raw values in host.params,
 * calls a sampler, then compares both the converted result and the host's record of checkouts,
 * check-ins and suite calls. The colour tests steer between the suite path and the 8-bit path
 * through the interface version, the suite call's result or a refused suite. The remaining tests
 * pin down when a record is checked in: after a refused checkout or a missing suite, but not after
 * a checkout that throws.
 */
#include "module/common/samplers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "module/common/host_error.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

TEST(SamplersTest, FixedAndPointDivideBy65536Exactly) {
  FakeHost host;
  struct Case {
    PF_Fixed raw;
    double expected;
  };
  // Dividing by a power of two loses nothing in a double, so exact comparison is fair: 0x2666 is
  // 9830, and 9830 / 65536 = 0.149993896484375. 0xFC000000 is negative once cast to the signed
  // type: -67108864 / 65536 = -1024.
  for (const Case& c : {Case{static_cast<PF_Fixed>(0xFC000000u), -1024.0},
                        Case{0x2666, 0.149993896484375}, Case{0x666, 0.024993896484375},
                        Case{-1, -1.0 / 65536.0}, Case{0x7FFFFFFF, 32767.9999847412109375}}) {
    host.params[PARAM_VELOCITY].u.fd.value = c.raw;
    EXPECT_EQ(SampleFixed(&host.in_data, PARAM_VELOCITY, 0, 1, 30), c.expected) << c.raw;
  }
  // The two coordinates differ in size and sign, so swapping them would show.
  host.params[PARAM_PRODUCER].u.td.x_value = 0x2666;
  host.params[PARAM_PRODUCER].u.td.y_value = static_cast<PF_Fixed>(0xFC000000u);
  const Point p = SamplePoint(&host.in_data, PARAM_PRODUCER, 0, 1, 30);
  EXPECT_EQ(p.x, 0.149993896484375);
  EXPECT_EQ(p.y, -1024.0);
}

TEST(SamplersTest, AngleComesOutIn512thsOfATurn) {
  FakeHost host;
  struct Case {
    A_long degrees;
    double expected;
  };
  // The raw value is degrees times 65536, and the sampler divides by 46080: -45 * 65536 =
  // -2949120, which gives -64. Negative angles keep their sign and a full turn stays 512 rather
  // than wrapping to 0.
  for (const Case& c : {Case{360, 512.0}, Case{-45, -64.0}, Case{90, 128.0}, Case{0, 0.0}}) {
    host.params[PARAM_DIRECTION].u.ad.value = c.degrees * 65536;
    EXPECT_EQ(SampleAngle(&host.in_data, PARAM_DIRECTION, 0, 1, 30), c.expected) << c.degrees;
  }
}

TEST(SamplersTest, EachSampleIsOneCheckoutAtTheGivenTimeAndOneCheckin) {
  FakeHost host;
  host.params[PARAM_ANIMATION].u.pd.value = 12;
  // A time before zero must reach the host as given; the sampler neither clamps nor rescales it.
  EXPECT_EQ(SampleInt(&host.in_data, PARAM_ANIMATION, -7, 3, 2997), 12);
  SampleFixed(&host.in_data, PARAM_GRAVITY, 100, 0, 24);
  // ASSERT rather than EXPECT, because the lines below index into this list and must not run if it
  // is shorter.
  ASSERT_EQ(host.checkouts.size(), 2u);
  EXPECT_EQ(host.checkouts[0].index, PARAM_ANIMATION);
  EXPECT_EQ(host.checkouts[0].time, -7);
  EXPECT_EQ(host.checkouts[0].time_step, 3);
  EXPECT_EQ(host.checkouts[0].time_scale, 2997u);
  EXPECT_EQ(host.checkouts[1].index, PARAM_GRAVITY);
  EXPECT_EQ(host.checkouts[1].time, 100);
  EXPECT_EQ(host.checkins, 2);
}

// The sampler ignores the checkout status, so the check-in happens regardless and the result comes
// from the record it zeroed itself. Seeing 5.0 instead of 0.0 would mean the planted value had
// been read.
TEST(SamplersTest, RefusedCheckoutStillChecksInAndReadsTheClearedRecord) {
  FakeHost host;
  host.checkout_result = PF_Err_INVALID_INDEX;
  host.params[PARAM_VELOCITY].u.fd.value = 5 * 65536;
  EXPECT_EQ(SampleFixed(&host.in_data, PARAM_VELOCITY, 0, 1, 30), 0.0);
  EXPECT_EQ(host.checkins, 1);
}

TEST(SamplersTest, Color8ForcesAlphaTo255) {
  FakeHost host;
  // The channel order is alpha, red, green, blue. The planted alpha of 0 has to be overwritten,
  // whereas the three colours must pass through untouched.
  host.params[PARAM_LIGHT_COLOR].u.cd.value = {0, 10, 20, 30};
  const PF_Pixel c = SampleColor8(&host.in_data, PARAM_LIGHT_COLOR, 0, 1, 30);
  EXPECT_EQ(c.alpha, 255);
  EXPECT_EQ(c.red, 10);
  EXPECT_EQ(c.green, 20);
  EXPECT_EQ(c.blue, 30);
}

// Hosts after interface 12.10 give the full-precision colour through the
// colour suite; older ones only the 8-bit value.
TEST(SamplersTest, ColourSuiteIsUsedOnlyByHostsNewerThan12_10) {
  struct Case {
    PF_SpecVersion version;
    bool suite;
  };
  // The minor number counts only when the major is exactly 12: 11.99 is still old despite its
  // large minor, and 13.0 is new despite its zero.
  for (const Case& c : {Case{{11, 99}, false}, Case{{12, 10}, false}, Case{{12, 11}, true},
                        Case{{13, 0}, true}, Case{{13, 28}, true}}) {
    FakeHost host;
    host.in_data.version = c.version;
    // Differs from the byte colour below, so the result tells which path ran; 2.0 and -1.0 lie
    // outside 0 to 1 to reveal any clamping.
    host.float_color = {0.5f, 0.25f, 2.0f, -1.0f};
    host.params[PARAM_LIGHT_COLOR].u.cd.value = {0, 255, 0, 51};
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    const PF_PixelFloat f = SampleColorFloat(call, PARAM_LIGHT_COLOR, 0, 1, 30);
    const std::string where = std::to_string(c.version.major) + "." +
                              std::to_string(c.version.minor);
    EXPECT_EQ(host.float_color_calls, c.suite ? 1 : 0) << where;
    if (c.suite) {
      // Unchanged, not clamped.
      EXPECT_EQ(f.alpha, 0.5f) << where;
      EXPECT_EQ(f.green, 2.0f) << where;
      EXPECT_EQ(f.blue, -1.0f) << where;
    } else {
      EXPECT_EQ(f.alpha, 1.0f) << where;
      EXPECT_EQ(f.red, 1.0f) << where;
      EXPECT_EQ(f.green, 0.0f) << where;
      EXPECT_EQ(f.blue, 51.0f * std::bit_cast<float>(std::uint32_t{0x3B808081u})) << where;
    }
    // Both paths balance at one checkout here, since an old host is turned away before the suite
    // path checks anything out.
    EXPECT_EQ(static_cast<int>(host.checkouts.size()), host.checkins) << where;
    EXPECT_EQ(host.UseOf(kPFColorParamSuite, 1).acquired, c.suite ? 1 : 0) << where;
  }
}

// A suite that is present but returns an error is not fatal: its status is dropped and the colour
// is read again as bytes, which costs a second checkout.
TEST(SamplersTest, ColorFloatFallsBackToTheByteColourWhenTheSuiteCallFails) {
  FakeHost host;
  host.float_color_result = PF_Err_INTERNAL_STRUCT_DAMAGED;
  host.float_color = {0.5f, 0.5f, 0.5f, 0.5f};
  // The alpha of 7 must not survive, as the byte path forces 255 before scaling. The 0.5 channels
  // above would show up if the failed call's colour were used.
  host.params[PARAM_LIGHT_COLOR].u.cd.value = {7, 1, 128, 255};
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
  const PF_PixelFloat f = SampleColorFloat(call, PARAM_LIGHT_COLOR, 0, 1, 30);
  const float inverse255 = std::bit_cast<float>(std::uint32_t{0x3B808081u});
  EXPECT_EQ(inverse255, 0.0039215688593685627f);
  EXPECT_EQ(f.alpha, 1.0f);  // 255 x the single-precision 1/255 is exactly 1
  EXPECT_EQ(f.red, inverse255);
  EXPECT_EQ(f.green, 128.0f * inverse255);
  EXPECT_EQ(f.blue, 1.0f);
  // The suite path's checkout and the byte path's own.
  EXPECT_EQ(host.checkouts.size(), 2u);
  EXPECT_EQ(host.checkins, 2);
}

TEST(SamplersTest, Color16ByteValuesMapOnto0To32768) {
  struct Case {
    A_u_char byte;
    A_u_short expected;
  };
  // Worked through (b * 32768 + 128) / 255 in integers: 1 gives 32896 / 255 = 129, and 254 gives
  // 8323200 / 255 = 32640 exactly. Without the added 128 these two would come out as 128 and
  // 32639.
  const Case cases[] = {{0, 0},         {1, 129},      {127, 16320},
                        {128, 16448},   {254, 32640},  {255, 32768}};
  // Two ways lead to the byte path, and both must give identical channel values.
  for (const bool suite_fails : {false, true}) {
    for (const Case& c : cases) {
      FakeHost host;
      // The byte path: an old host, or a newer one whose suite call fails.
      host.in_data.version = suite_fails ? PF_SpecVersion{13, 28} : PF_SpecVersion{12, 10};
      host.float_color_result = PF_Err_INTERNAL_STRUCT_DAMAGED;
      host.params[PARAM_LIGHT_COLOR].u.cd.value = {0, c.byte, c.byte, c.byte};
      EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
      const PF_Pixel16 p = SampleColor16(call, PARAM_LIGHT_COLOR, 0, 1, 30);
      EXPECT_EQ(p.red, c.expected) << int{c.byte};
      EXPECT_EQ(p.green, c.expected) << int{c.byte};
      EXPECT_EQ(p.blue, c.expected) << int{c.byte};
      EXPECT_EQ(p.alpha, 32768) << "alpha forced to 255";
    }
  }
}

TEST(SamplersTest, Color16SuiteValuesAreScaledClampedAndTruncated) {
  struct Case {
    float value;
    A_u_short expected;
  };
  // Scaling is by 32768 and the fraction is cut off, not rounded: 0.99999 becomes 32767.67 and
  // yields 32767. 1.5 would be 49152 and stops at 32768, and -0.1 stops at 0.
  const Case cases[] = {{1.5f, 32768}, {-0.1f, 0},     {0.5f, 16384},
                        {0.99999f, 32767}, {1.0f, 32768}, {0.0f, 0}};
  for (const Case& c : cases) {
    FakeHost host;
    // Alpha comes from the suite too, not from the forced byte alpha.
    host.float_color = {c.value, c.value, c.value, c.value};
    // White bytes would give 32768 in every channel, so the smaller expected values can only come
    // from the suite.
    host.params[PARAM_LIGHT_COLOR].u.cd.value = {255, 255, 255, 255};
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    const PF_Pixel16 p = SampleColor16(call, PARAM_LIGHT_COLOR, 0, 1, 30);
    EXPECT_EQ(p.alpha, c.expected) << c.value;
    EXPECT_EQ(p.red, c.expected) << c.value;
    EXPECT_EQ(p.blue, c.expected) << c.value;
  }
}

// A suite that cannot be acquired is treated differently from a suite call that fails: the error
// goes to the caller and no byte colour is read, hence the single checkout.
TEST(SamplersTest, MissingColourSuiteOnANewHostRaisesWithoutFallBack) {
  FakeHost host;
  host.refused_suites.insert({kPFColorParamSuite, 1});
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
  try {
    SampleColor16(call, PARAM_LIGHT_COLOR, 0, 1, 30);
    ADD_FAILURE() << "no error raised";
  } catch (const HostError& error) {
    EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM);
  }
  // The parameter is checked in although the suite never came.
  EXPECT_EQ(host.checkouts.size(), 1u);
  EXPECT_EQ(host.checkins, 1);
}

// A checkout that throws handed no record out: no sampler checks one in,
// and the host's exception reaches the caller unchanged.
TEST(SamplersTest, ACheckoutThatThrowsIsNeverCheckedIn) {
  // A type of the test's own, so catching exactly this shows that the exception was not translated
  // into a HostError on the way out.
  struct HostFailure {};
  struct Case {
    const char* sampler;
    ParamIndex index;
    // One signature for all samplers, so the captureless lambdas fit a plain function pointer;
    // those that need only in_data take it from the call.
    void (*sample)(EffectCall&, ParamIndex);
  };
  const Case cases[] = {
      {"fixed", PARAM_VELOCITY,
       [](EffectCall& c, ParamIndex i) { SampleFixed(c.in_data, i, 0, 1, 30); }},
      {"point", PARAM_PRODUCER,
       [](EffectCall& c, ParamIndex i) { SamplePoint(c.in_data, i, 0, 1, 30); }},
      {"int", PARAM_ANIMATION,
       [](EffectCall& c, ParamIndex i) { SampleInt(c.in_data, i, 0, 1, 30); }},
      {"angle", PARAM_DIRECTION,
       [](EffectCall& c, ParamIndex i) { SampleAngle(c.in_data, i, 0, 1, 30); }},
      {"colour 8", PARAM_LIGHT_COLOR,
       [](EffectCall& c, ParamIndex i) { SampleColor8(c.in_data, i, 0, 1, 30); }},
      {"colour float", PARAM_LIGHT_COLOR,
       [](EffectCall& c, ParamIndex i) { SampleColorFloat(c, i, 0, 1, 30); }},
      {"colour 16", PARAM_LIGHT_COLOR,
       [](EffectCall& c, ParamIndex i) { SampleColor16(c, i, 0, 1, 30); }},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.checkout_throw = [] { throw HostFailure{}; };
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    EXPECT_THROW(c.sample(call, c.index), HostFailure) << c.sampler;
    // A count of one also shows that the colour samplers did not go on to their byte path after
    // the throw.
    EXPECT_EQ(host.checkouts.size(), 1u) << c.sampler;
    EXPECT_EQ(host.checkins, 0) << c.sampler;
    // The checkout comes before the suite is acquired and stands outside the try block, so the
    // colour suite is not reached.
    EXPECT_EQ(host.float_color_calls, 0) << c.sampler;
  }
}

// The suite table lives in the EffectCall, not in the samplers, so three reads share one
// acquisition. The inner scope ends the call before the last check, because the release happens on
// its destruction.
TEST(SamplersTest, ColourSuiteIsAcquiredOnceForManySamplesAndReleasedOnce) {
  FakeHost host;
  {
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    SampleColorFloat(call, PARAM_LIGHT_COLOR, 0, 1, 30);
    SampleColor16(call, PARAM_LIGHT_COLOR, 10, 1, 30);
    SampleColorFloat(call, PARAM_LIGHT_COLOR, 20, 1, 30);
    EXPECT_EQ(host.UseOf(kPFColorParamSuite, 1).acquired, 1);
    EXPECT_EQ(host.UseOf(kPFColorParamSuite, 1).released, 0);
  }
  EXPECT_EQ(host.UseOf(kPFColorParamSuite, 1).released, 1);
}

}  // namespace
}  // namespace orbulet
