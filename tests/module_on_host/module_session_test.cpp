// The built module driven through its exported entry by the host side,
// as a host loads it: the commands end to end, the light-control state the
// host keeps, and the suites handed back on every way out.
#include <gtest/gtest.h>

#include <memory>

#include "module/common/param_index.h"
#include "host/core/session/host.h"

namespace orbulet {
namespace {

// Opens the module file for each test and runs ParamsSetup, so every test starts with default
// parameters and a small 8-bit input layer. Tests then send further commands through the session
// and look at the error, the interface state, the recorded calls and the suites.
class ModuleSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<host::Session>(
        std::make_shared<const host::LoadedModule>(ORBULET_MODULE_PATH));
    session->SetRecording(true);
    // A fatal failure here keeps the test body from running on a session without parameters.
    ASSERT_EQ(session->ParamsSetup().error, PF_Err_NONE);
    session->SetInputLayer(host::OwnedWorld::Make(24, 16, host::Depth::k8));
  }
  std::unique_ptr<host::Session> session;
};

TEST_F(ModuleSessionTest, GlobalSetupAndParamsSetupReachTheHost) {
  const host::CommandResult global = session->GlobalSetup();
  EXPECT_EQ(global.error, PF_Err_NONE);
  EXPECT_EQ(global.out_data.my_version, 0x000C8600u);
  EXPECT_EQ(global.out_data.out_flags, 0x06000006);
  EXPECT_EQ(global.out_data.out_flags2, 0x00001405);
  EXPECT_EQ(session->params().size(), PARAM_COUNT);
  // A fresh instance shows the position of the default distant light greyed.
  EXPECT_EQ(session->params().ui_state(PARAM_LIGHT_POSITION).ui_flags & PF_PUI_DISABLED,
            PF_PUI_DISABLED);
  // Position and direction exclude each other: a distant light uses only its direction, a point
  // light only its position.
  EXPECT_EQ(session->params().ui_state(PARAM_LIGHT_DIRECTION).ui_flags & PF_PUI_DISABLED, 0);
}

TEST_F(ModuleSessionTest, AeLightsGreyAllSixLightControlsAndAskForTheCompositionsLights) {
  session->params().SetValue(PARAM_LIGHT_USING, 2);
  const host::CommandResult changed = session->UserChangedParam(PARAM_LIGHT_USING, 0);
  EXPECT_EQ(changed.error, PF_Err_NONE);
  // Greying changes the state of the controls, not their values, so the host is not told that
  // parameters changed.
  EXPECT_FALSE(changed.params_changed);
  EXPECT_TRUE(host::Balanced(changed.suites));
  // The loop relies on the six light controls having consecutive indices, from intensity to
  // direction.
  for (int i = PARAM_LIGHT_INTENSITY; i <= PARAM_LIGHT_DIRECTION; ++i) {
    EXPECT_EQ(session->params().ui_state(i).ui_flags & PF_PUI_DISABLED, PF_PUI_DISABLED) << i;
  }
  // The flags go in without the 0x4 bit and come back with it, since the composition's lights are
  // now needed. The last check of this test passes the bit in and expects it cleared for the
  // effect light.
  const host::CommandResult flags = session->QueryDynamicFlags(0, 0x00001401);
  EXPECT_EQ(flags.out_data.out_flags2, 0x00001405);

  session->params().SetValue(PARAM_LIGHT_USING, 1);
  session->params().SetValue(PARAM_LIGHT_TYPE, 2);
  // The greying is redone here by UpdateParamsUI, not by UserChangedParam as above, so both
  // commands must apply the same rule. Position is now enabled and direction greyed, the reverse
  // of a fresh instance.
  EXPECT_EQ(session->UpdateParamsUI(0).error, PF_Err_NONE);
  EXPECT_EQ(session->params().ui_state(PARAM_LIGHT_POSITION).ui_flags & PF_PUI_DISABLED, 0);
  EXPECT_EQ(session->params().ui_state(PARAM_LIGHT_DIRECTION).ui_flags & PF_PUI_DISABLED,
            PF_PUI_DISABLED);
  EXPECT_EQ(session->QueryDynamicFlags(0, 0x00001405).out_data.out_flags2, 0x00001401);
}

TEST_F(ModuleSessionTest, EveryRenderAsksThePixelFormatOnceAndHandsEverySuiteBack) {
  for (const auto path : {host::RenderPath::kPlain, host::RenderPath::kSmart}) {
    for (const auto depth :
         {host::Depth::k8, host::Depth::k16, host::Depth::kFloat}) {
      host::RenderSettings settings;
      settings.path = path;
      settings.depth = depth;
      const host::FrameResult frame = session->RenderFrame(10, settings);
      EXPECT_EQ(frame.error, PF_Err_NONE);
      // Six renders share one session, yet each must show exactly one query, so the log returned
      // with a frame covers that frame alone.
      EXPECT_EQ(host::CountOf(frame.log, host::CallKind::kGetPixelFormat), 1u);
      EXPECT_TRUE(host::Balanced(frame.suites));
      EXPECT_EQ(frame.leaked_worlds, 0);
    }
  }
}

TEST_F(ModuleSessionTest, FailuresEndTheCommandWithTheirCodeAndNoSuiteKept) {
  struct Case {
    const char* what;
    host::FaultPlan faults;
    PF_Err expected;
  };
  // Each plan takes away one thing the module asks the host for. The first two are tried on both
  // render paths, the last on the interface update.
  host::FaultPlan no_basic;
  no_basic.no_basic_suite = true;
  host::FaultPlan no_sampling;
  no_sampling.unavailable_suites = {{kPFSampling8Suite, 1}};
  host::FaultPlan no_param_utils;
  no_param_utils.unavailable_suites = {{kPFParamUtilsSuite, 2}};
  const Case cases[] = {
      {"no basic suite", no_basic, PF_Err_BAD_CALLBACK_PARAM},
      {"no sampling suite", no_sampling, PF_Err_BAD_CALLBACK_PARAM},
  };
  for (const Case& c : cases) {
    for (const auto path : {host::RenderPath::kPlain, host::RenderPath::kSmart}) {
      session->SetFaults(c.faults);
      host::RenderSettings settings;
      settings.path = path;
      const host::FrameResult frame = session->RenderFrame(10, settings);
      EXPECT_EQ(frame.error, c.expected) << c.what;
      // A command that fails halfway must still release the suites it had acquired before the
      // failure.
      EXPECT_TRUE(host::Balanced(frame.suites)) << c.what;
      EXPECT_EQ(frame.leaked_worlds, 0) << c.what;
    }
  }
  session->SetFaults(no_basic);
  host::RenderSettings plain_settings;
  plain_settings.path = host::RenderPath::kPlain;
  const host::FrameResult plain = session->RenderFrame(10, plain_settings);
  // The error code alone would not show how far the render got; no parameter checkout shows that
  // it ended before reading its settings.
  EXPECT_EQ(host::CountOf(plain.log, host::CallKind::kCheckoutParam), 0u)
      << "the driver ran without a basic suite";
  // This plan replaces the previous one, so the basic suite is available again and only the
  // parameter suite is missing.
  session->SetFaults(no_param_utils);
  const host::CommandResult ui = session->UpdateParamsUI(0);
  EXPECT_EQ(ui.error, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(host::Balanced(ui.suites));
}

}  // namespace
}  // namespace orbulet
