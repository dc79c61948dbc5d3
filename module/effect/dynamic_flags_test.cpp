/*
 * Checks how the "Using" choice drives the lights bit of out_flags2. Each case presets the flags,
 * runs the query on FakeHost, then compares the flags and the one recorded parameter checkout.
 */
#include "module/effect/dynamic_flags.h"

#include <gtest/gtest.h>

#include "module/effect/param_set.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

// A host holding the definitions parameter set-up registers, as a host's
// parameter array does.
class DynamicFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpParams(&host.in_data, &host.out_data);
    // Index 0 is not among the added parameters, so added[0] lands in params[1].
    for (std::size_t i = 0; i < host.added.size(); ++i) host.params[i + 1] = host.added[i];
  }
  FakeHost host;
};

TEST_F(DynamicFlagsTest, FollowUsingAtTheCurrentTime) {
  struct Case {
    A_long using_choice;
    A_long flags_before, flags_after;
  };
  // The rows clear the bit, find it already clear, set it beside other bits, and set it from zero.
  const Case cases[] = {
      {1, 0x00001405, 0x00001401},
      {1, 0x00001401, 0x00001401},
      {2, 0x00001401, 0x00001405},
      {2, 0, PF_OutFlag2_I_USE_3D_LIGHTS},
  };
  for (const Case& c : cases) {
    host.checkouts.clear();
    host.params[PARAM_LIGHT_USING].u.pd.value = c.using_choice;
    host.out_data.out_flags2 = c.flags_before;
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    EXPECT_EQ(QueryDynamicFlags(call), PF_Err_NONE);
    EXPECT_EQ(host.out_data.out_flags2, c.flags_after) << c.using_choice;
    ASSERT_EQ(host.checkouts.size(), 1u);
    EXPECT_EQ(host.checkouts[0].index, PARAM_LIGHT_USING);
    EXPECT_EQ(host.checkouts[0].time, host.in_data.current_time);
    EXPECT_EQ(host.checkouts[0].time_step, host.in_data.time_step);
    EXPECT_EQ(host.checkouts[0].time_scale, host.in_data.time_scale);
  }
  // checkins is not reset between cases, so four cases must add up to four.
  EXPECT_EQ(host.checkins, 4);
}

}  // namespace
}  // namespace orbulet
