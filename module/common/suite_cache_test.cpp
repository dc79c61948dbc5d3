/*
 * Checks suite acquisition and release by counting them in a fake host, per suite name and
 * version. The cache tests cover reuse, the identity of the requested suites and refusals; inner
 * scopes make the destructor run before the final counts are read. The EffectCall tests cover
 * construction without a basic suite and the state a new call starts in.
 */
#include "module/common/suite_cache.h"

#include <gtest/gtest.h>

#include <set>

#include "module/common/effect_call.h"
#include "module/common/host_error.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

TEST(SuiteCacheTest, AcquiresOnFirstUseOnlyAndReleasesUnderTheSameNameAndVersion) {
  FakeHost host;
  {
    SuiteCache cache(host.in_data.pica_basicP);
    // The address is kept to show that the second call returns the same table, not merely an equal
    // one.
    const PF_WorldSuite1* first = &cache.World1();
    EXPECT_EQ(first, &cache.World1());
    cache.World2();
    cache.ParamUtils();
    cache.ParamUtils();
    EXPECT_EQ(host.UseOf(kPFWorldSuite, 1).acquired, 1);
    EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).acquired, 1);
    EXPECT_EQ(host.UseOf(kPFParamUtilsSuite, 2).acquired, 1);
    // Five accessor calls but three acquisitions; the two world suite versions count separately
    // although they share a name.
    EXPECT_EQ(host.TotalAcquired(), 3);
    cache.Release();
    EXPECT_TRUE(host.SuitesBalanced());
  }
  // The destructor after an explicit Release hands nothing back twice.
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 1).released, 1);
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).released, 1);
  EXPECT_EQ(host.UseOf(kPFParamUtilsSuite, 2).released, 1);
}

TEST(SuiteCacheTest, EverySuiteIsAskedForUnderItsOwnNameAndVersion) {
  FakeHost host;
  SuiteCache cache(host.in_data.pica_basicP);
  cache.ParamUtils();
  cache.ColorParam();
  cache.World1();
  cache.World2();
  cache.IterateFloat();
  cache.Sampling8();
  cache.Sampling16();
  cache.SamplingFloat();
  cache.PFInterface();
  cache.Layer();
  cache.Light();
  cache.Stream();
  // Spelled out as literals instead of the constants the cache uses, so a changed constant fails
  // here as well as a misplaced table row.
  const std::set<testing::SuiteKey> expected = {
      {"PF Param Utils Suite", 2},
      {"PF ColorParamSuite", 1},
      {"PF World Suite", 1},
      {"PF World Suite", 2},
      {"PF iterateFloat Suite", 1},
      {"PF Sampling8 Suite", 1},
      {"PF Sampling16 Suite", 1},
      {"PF SamplingFloat Suite", 1},
      {"AEGP PF Interface Suite", 1},
      {"AEGP Layer Suite", 5},
      {"AEGP Light Suite", 1},
      {"AEGP Stream Suite", 4},
  };
  const testing::SuiteCounts& counts = host.suite_counts();
  // Equal sizes, together with each expected key being found below, rule out requests for other
  // suites.
  ASSERT_EQ(counts.size(), expected.size());
  for (const testing::SuiteKey& key : expected) {
    EXPECT_EQ(host.UseOf(key.first, key.second).acquired, 1)
        << key.first << " " << key.second;
  }
  cache.Release();
  EXPECT_TRUE(host.SuitesBalanced());
}

TEST(SuiteCacheTest, RefusedSuiteRaisesBadCallbackParamAndKeepsEarlierSuitesForRelease) {
  FakeHost host;
  host.refused_suites.insert({kPFColorParamSuite, 1});
  {
    SuiteCache cache(host.in_data.pica_basicP);
    // Acquired before the refusal, so that there is something the destructor still has to hand
    // back after the error.
    cache.Sampling8();
    try {
      cache.ColorParam();
      ADD_FAILURE() << "no error raised";
    } catch (const HostError& error) {
      EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM);
    }
    // A refusal is not remembered as a suite: asking again asks the host again.
    EXPECT_THROW(cache.ColorParam(), HostError);
  }
  // The refused slot stayed null and Release skips null slots, so a suite that was not obtained is
  // not returned.
  EXPECT_EQ(host.UseOf(kPFColorParamSuite, 1).released, 0);
  EXPECT_EQ(host.UseOf(kPFSampling8Suite, 1).released, 1);
  EXPECT_TRUE(host.SuitesBalanced());
}

// Here construction itself raises, whereas a bare SuiteCache takes a null pointer and raises on
// first use.
TEST(EffectCallTest, NoBasicSuiteRaisesBadCallbackParam) {
  FakeHost host;
  host.in_data.pica_basicP = nullptr;
  try {
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    ADD_FAILURE() << "constructed without a basic suite";
  } catch (const HostError& error) {
    EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM);
  }
}

TEST(EffectCallTest, StartsWithNoInputNoSmartRecordAndTheFormatNotAsked) {
  FakeHost host;
  PF_EffectWorld output{};
  // Both quality settings are run, since high_quality is the one field checked here that follows
  // the host's input data.
  for (const auto& [quality, high] :
       {std::pair{PF_Quality_HI, true}, std::pair{PF_Quality_LO, false}}) {
    host.in_data.quality = quality;
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), &output);
    EXPECT_EQ(call.output, &output);
    EXPECT_EQ(call.input, nullptr);
    EXPECT_EQ(call.smart, nullptr);
    EXPECT_EQ(call.pixel_format, PF_PixelFormat_INVALID);
    EXPECT_EQ(call.high_quality, high);
  }
}

}  // namespace
}  // namespace orbulet
