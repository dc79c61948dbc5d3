/*
 * Runs the light-control updates against FakeHost, which records the PF_UpdateParamUI calls in
 * ui_updates. The fixture loads the registered definitions and Choose sets the two popups the
 * update reads. The tests then look at the recorded copies for order and flags, at the returned
 * error, and at the host's own array, which must stay as it was.
 */
#include "module/effect/light_params_ui.h"

#include <gtest/gtest.h>

#include <cstring>

#include "module/common/host_error.h"
#include "module/effect/param_set.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

// A host holding the definitions parameter set-up registers, as a host's
// parameter array does.
class LightParamsUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpParams(&host.in_data, &host.out_data);
    // The added parameters start at index 1, so each one moves up by one place.
    for (std::size_t i = 0; i < host.added.size(); ++i) host.params[i + 1] = host.added[i];
  }
  void Choose(A_long using_choice, A_long type_choice) {
    host.params[PARAM_LIGHT_USING].u.pd.value = using_choice;
    host.params[PARAM_LIGHT_TYPE].u.pd.value = type_choice;
  }
  FakeHost host;
};

TEST_F(LightParamsUiTest, GreysTheControlsTheLightChoiceDoesNotUse) {
  // The names read as control states while the values fill disabled[], hence on is false.
  constexpr bool on = false, off = true;  // whether greyed
  struct Case {
    A_long using_choice, type_choice;
    bool disabled[6];  // Intensity, Color, Type, Height, Position, Direction
  };
  // With "Using" 1 the type decides: type 1 is the distant light and greys Position, type 2 greys
  // Direction. With "Using" 2 the type has no effect.
  const Case cases[] = {
      {1, 1, {on, on, on, on, off, on}},
      {1, 2, {on, on, on, on, on, off}},
      {2, 1, {off, off, off, off, off, off}},
      {2, 2, {off, off, off, off, off, off}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("using " + std::to_string(c.using_choice) + " type " +
                 std::to_string(c.type_choice));
    host.ui_updates.clear();
    Choose(c.using_choice, c.type_choice);
    // Start from the opposite state, so that every update shows.
    for (int i = PARAM_LIGHT_INTENSITY; i <= PARAM_LIGHT_DIRECTION; ++i) {
      // disabled[0] belongs to PARAM_LIGHT_INTENSITY, so the parameter index is shifted down by
      // that much. A control expected to end greyed starts with no UI flags, and the reverse.
      host.params[i].ui_flags = c.disabled[i - PARAM_LIGHT_INTENSITY] ? 0 : PF_PUI_DISABLED;
    }
    // Taken after the flags are preset, so the comparisons below see only what the update itself
    // changes.
    const auto before = host.params;
    {
      // The inner scope ends the EffectCall before SuitesBalanced is asked; its destructor is what
      // hands the suites back here, as nothing calls Release.
      EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
      EXPECT_EQ(UpdateLightParamsUI(call), PF_Err_NONE);
    }
    ASSERT_EQ(host.ui_updates.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      const testing::UiUpdate& u = host.ui_updates[k];
      EXPECT_EQ(u.index, PARAM_LIGHT_INTENSITY + k) << "in index order";
      EXPECT_EQ((u.def.ui_flags & PF_PUI_DISABLED) != 0, c.disabled[k]) << u.def.name;
      // Only the flags change: the rest of the copy is the host's definition.
      EXPECT_EQ(u.def.u.fd.value, before[u.index].u.fd.value);
      EXPECT_EQ(u.def.id, before[u.index].id);
    }
    EXPECT_EQ(std::memcmp(before.data(), host.params.data(), sizeof before), 0)
        << "the host's parameter array changed";
    EXPECT_TRUE(host.SuitesBalanced());
  }
}

TEST_F(LightParamsUiTest, DisablingCollapsesOnlyKindsWithATwirly) {
  // Colour, popup and point keep their flags; sliders and angles are
  // collapsed (even if set-up had not done so).
  for (int i = PARAM_LIGHT_INTENSITY; i <= PARAM_LIGHT_DIRECTION; ++i) host.params[i].flags = 0;
  // "Using" 2 takes the branch that disables the whole range, so one update shows the collapse
  // rule for each kind of control.
  Choose(2, 1);
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
  UpdateLightParamsUI(call);
  ASSERT_EQ(host.ui_updates.size(), 6u);
  for (const testing::UiUpdate& u : host.ui_updates) {
    const bool twirly = u.def.param_type == PF_Param_FIX_SLIDER ||
                        u.def.param_type == PF_Param_ANGLE;
    EXPECT_EQ(u.def.flags, twirly ? PF_ParamFlag_COLLAPSE_TWIRLY : 0) << u.def.name;
  }
  // Enabling never clears the collapse flag.
  host.params[PARAM_LIGHT_HEIGHT].ui_flags = PF_PUI_DISABLED;
  // With both flags set beforehand, EnableParam must remove the greyed state and leave the fold
  // alone. ui_updates still holds the six earlier records, so the new one is at the back.
  host.params[PARAM_LIGHT_HEIGHT].flags = PF_ParamFlag_COLLAPSE_TWIRLY;
  EnableParam(call, PARAM_LIGHT_HEIGHT);
  EXPECT_EQ(host.ui_updates.back().def.flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(host.ui_updates.back().def.ui_flags, 0);
}

TEST_F(LightParamsUiTest, ReturnsTheLastUpdatesResultAndIgnoresEarlierOnes) {
  struct Case {
    A_long using_choice, type_choice;
    ParamIndex failing;
    PF_Err expected;
  };
  // Direction is updated last in both branches, so only its failure comes back. In the row with
  // type 2 and Position failing, enabling Position fails but disabling Direction then succeeds,
  // and the result is PF_Err_NONE.
  const Case cases[] = {
      {1, 1, PARAM_LIGHT_DIRECTION, PF_Err_INVALID_INDEX},  // last: enable direction
      {1, 2, PARAM_LIGHT_DIRECTION, PF_Err_INVALID_INDEX},  // last: disable direction
      {1, 1, PARAM_LIGHT_COLOR, PF_Err_NONE},
      {1, 2, PARAM_LIGHT_POSITION, PF_Err_NONE},
      {2, 1, PARAM_LIGHT_INTENSITY, PF_Err_NONE},
      {2, 1, PARAM_LIGHT_DIRECTION, PF_Err_INVALID_INDEX},
  };
  for (const Case& c : cases) {
    host.ui_updates.clear();
    // Assigning the whole table drops the failure of the previous case, which leaves a single
    // failing index.
    host.update_ui_results = {{c.failing, PF_Err_INVALID_INDEX}};
    Choose(c.using_choice, c.type_choice);
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    EXPECT_EQ(UpdateLightParamsUI(call), c.expected) << c.failing;
    EXPECT_EQ(host.ui_updates.size(), 6u) << "the sequence goes on after an error";
  }
}

TEST_F(LightParamsUiTest, MissingParamUtilsSuiteRaisesBadCallbackParam) {
  host.refused_suites.insert({kPFParamUtilsSuite, 2});
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
  // The handler is called directly, without MainEntry around it, so the failure arrives as a
  // HostError and not as a returned code.
  try {
    UpdateLightParamsUI(call);
    ADD_FAILURE() << "no error raised";
  } catch (const HostError& error) {
    EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM);
  }
}

}  // namespace
}  // namespace orbulet
