/*
 * Sends commands through MainEntry as a host would and checks what comes back. FakeHost supplies
 * the records and callbacks, and logs checkouts, fills, UI updates and suite use. The tests go
 * from the commands without suites to those with an EffectCall, then make suites and callbacks
 * fail to see both the returned code and that acquired suites are handed back.
 */
#include "module/effect/main_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "module/common/host_error.h"
#include "module/common/param_index.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

// Fills in the host's records so that a test names only the command and, where it matters, the
// extra record or the output world.
PF_Err Send(FakeHost& host, PF_Cmd cmd, void* extra = nullptr,
            PF_LayerDef* output = nullptr) {
  return MainEntry(cmd, &host.in_data, &host.out_data, host.param_list(), output, extra);
}

// The fixed head of the message, spelled out here and not built from the constants in about.cpp,
// so a change there shows up as a failure.
constexpr char kAboutStart[] = "Tessaline 1.7.4\rVQ Orbulet, v1.9  (Wintel x64)\r";

TEST(MainEntryTest, AboutWritesTheMessageAndKeepsWhatTheHostPutThere) {
  FakeHost host;
  // The old text must survive although return_msg is both a source and the target: WriteAbout
  // formats into a buffer of its own first.
  std::strcpy(host.out_data.return_msg, "host note");
  EXPECT_EQ(Send(host, PF_Cmd_ABOUT), PF_Err_NONE);
  const std::string about = host.out_data.return_msg;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(about.rfind(kAboutStart, 0), 0u) << about;
  const std::string tail = "\r\rBlobby particle effect.host note";
  // Guards the subtraction below, which would wrap around for a message shorter than the tail.
  ASSERT_GE(about.size(), tail.size());
  EXPECT_EQ(about.substr(about.size() - tail.size()), tail);
  // The notice line stands between the header and the description.
  const std::string notice = about.substr(std::strlen(kAboutStart),
                                          about.size() - tail.size() - std::strlen(kAboutStart));
  EXPECT_FALSE(notice.empty());
  EXPECT_EQ(notice.find('\r'), std::string::npos);
}

TEST(MainEntryTest, AboutIsCutTo255Characters) {
  FakeHost host;
  // The fixed text takes 109 characters, 47 of them the head, so with these 250 the message would
  // reach 359 and has to be cut.
  std::memset(host.out_data.return_msg, 'x', 250);
  host.out_data.return_msg[250] = '\0';
  EXPECT_EQ(Send(host, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_EQ(std::strlen(host.out_data.return_msg), 255u);
  EXPECT_EQ(std::string(host.out_data.return_msg).rfind(kAboutStart, 0), 0u);
  // Index 254 is the last character kept. It comes from the old text, so the cut falls at the end
  // and the fixed part stays whole.
  EXPECT_EQ(host.out_data.return_msg[254], 'x');
}

TEST(MainEntryTest, GlobalSetUpOrsItsFlagsIntoTheHostsAndClaimsNoThreadSafety) {
  // The second preset has a bit that neither flag word declares, and bit 0, which only out_flags2
  // declares. The results are 0x46000007 and 0x40001405, so OR is told apart from both assignment
  // and addition.
  for (const A_long preset : {A_long{0}, A_long{0x40000001}}) {
    FakeHost host;
    host.out_data.out_flags = preset;
    host.out_data.out_flags2 = preset;
    EXPECT_EQ(Send(host, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.out_data.my_version, 0x000C8600u);
    EXPECT_EQ(host.out_data.out_flags, 0x06000006 | preset);
    EXPECT_EQ(host.out_data.out_flags2, 0x00001405 | preset);
    EXPECT_EQ(host.out_data.out_flags2 & PF_OutFlag2_I_AM_THREADSAFE, 0);
  }
}

TEST(MainEntryTest, ParamsSetupRegistersThe33Parameters) {
  FakeHost host;
  EXPECT_EQ(Send(host, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.added.size(), 32u);
  // One more than the 32 added, because the input layer at index 0 counts as a parameter without
  // being added.
  EXPECT_EQ(host.out_data.num_params, 33);
  // The second run makes one registration fail and expects that same error as the command's
  // result.
  host.fail_add_param_at = 3;
  host.add_param_error = PF_Err_OUT_OF_MEMORY;
  host.added.clear();
  EXPECT_EQ(Send(host, PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);
}

TEST(MainEntryTest, CommandsOutsideTheTableReturn0AndTouchNothing) {
  for (const PF_Cmd cmd : {PF_Cmd{2}, PF_Cmd{3}, PF_Cmd{12}, PF_Cmd{25}, PF_Cmd{-1}, PF_Cmd{99}}) {
    FakeHost host;
    // A fill pattern other than zero shows a write of zero too, which an empty record would hide.
    std::memset(&host.out_data, 0x5A, sizeof host.out_data);
    const PF_OutData before = host.out_data;
    EXPECT_EQ(Send(host, cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(std::memcmp(&before, &host.out_data, sizeof before), 0) << cmd;
    EXPECT_TRUE(host.checkouts.empty());
    EXPECT_EQ(host.TotalAcquired(), 0);
  }
}

TEST(MainEntryTest, CommandsWithSuitesFailWithoutABasicSuiteBeforeTheirHandler) {
  PF_EffectWorld output{};
  for (const PF_Cmd cmd :
       {PF_Cmd_RENDER, PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI,
        PF_Cmd_QUERY_DYNAMIC_FLAGS, PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}) {
    FakeHost host;
    // Without the basic suite no suite can be acquired, so building the EffectCall is what fails.
    host.in_data.pica_basicP = nullptr;
    PF_PreRenderInput pre_in{};
    PF_PreRenderOutput pre_out{};
    PF_PreRenderExtra pre{&pre_in, &pre_out, &host.pre_render_callbacks};
    PF_SmartRenderInput smart_in{};
    PF_SmartRenderExtra smart{&smart_in, &host.smart_render_callbacks};
    // The smart commands get valid records, so a null extra cannot be the cause of the same error
    // code.
    void* extra = cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&pre)
                  : cmd == PF_Cmd_SMART_RENDER   ? static_cast<void*>(&smart)
                                                 : nullptr;
    EXPECT_EQ(Send(host, cmd, extra, &output), PF_Err_BAD_CALLBACK_PARAM) << cmd;
    // The empty logs tell a failure before the handler from one inside it, which the code alone
    // could not.
    EXPECT_TRUE(host.checkouts.empty()) << cmd;
    EXPECT_TRUE(host.ui_updates.empty()) << cmd;
    EXPECT_TRUE(host.layer_checkouts.empty()) << cmd;
    EXPECT_TRUE(host.fills.empty()) << cmd;
  }
}

TEST(MainEntryTest, LightCommandsReachTheirHandlersAndHandTheSuitesBack) {
  for (const PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
    FakeHost host;
    // Value 2 selects the composition's lights, so the update runs through the six controls
    // without needing a light type.
    host.params[PARAM_LIGHT_USING].u.pd.value = 2;
    EXPECT_EQ(Send(host, cmd), PF_Err_NONE);
    EXPECT_EQ(host.ui_updates.size(), 6u);
    // Six updates share one acquisition, since the command's SuiteCache keeps the suite until the
    // command ends.
    EXPECT_EQ(host.UseOf(kPFParamUtilsSuite, 2).acquired, 1);
    EXPECT_TRUE(host.SuitesBalanced());
  }
  FakeHost host;
  host.params[PARAM_LIGHT_USING].u.pd.value = 2;
  EXPECT_EQ(Send(host, PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
  // The flags start at zero, so the lights bit alone shows that the query ran.
  EXPECT_EQ(host.out_data.out_flags2, PF_OutFlag2_I_USE_3D_LIGHTS);
}

TEST(MainEntryTest, SmartCommandsTakeTheirExtraRecords) {
  FakeHost host;
  host.layer_extent = {0, 0, 64, 32};
  PF_PreRenderInput pre_in{};
  // Larger than the 64 by 32 layer, so the result's right edge must come down from 100 to 64.
  pre_in.output_request.rect = {0, 0, 100, 100};
  PF_PreRenderOutput pre_out{};
  PF_PreRenderExtra pre{&pre_in, &pre_out, &host.pre_render_callbacks};
  EXPECT_EQ(Send(host, PF_Cmd_SMART_PRE_RENDER, &pre), PF_Err_NONE);
  EXPECT_EQ(host.layer_checkouts.size(), 2u);
  EXPECT_EQ(pre_out.result_rect.right, 64);

  PF_EffectWorld input{}, output{};
  host.smart_input = &input;
  host.smart_output = &output;
  PF_SmartRenderInput smart_in{};  // an empty request: the output is cleared
  PF_SmartRenderExtra smart{&smart_in, &host.smart_render_callbacks};
  EXPECT_EQ(Send(host, PF_Cmd_SMART_RENDER, &smart), PF_Err_NONE);
  ASSERT_EQ(host.fills.size(), 1u);
  // The filled world is the one from the smart-render callbacks; Send passed a null output.
  EXPECT_EQ(host.fills[0].world, &output);

  // A smart command without its record cannot run.
  EXPECT_EQ(Send(host, PF_Cmd_SMART_PRE_RENDER, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Send(host, PF_Cmd_SMART_RENDER, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  // Covers the four commands together, so the two that raised on a null record must have returned
  // their suites as well.
  EXPECT_TRUE(host.SuitesBalanced());
}

// What escapes from inside a command becomes the host's error code, and the
// suites acquired before it are handed back on the way out.
TEST(MainEntryTest, RaisedFailuresMapToHostCodesAndReleaseTheSuites) {
  struct Case {
    const char* what;
    // A captureless lambda converts to this plain function pointer, which lets each row carry its
    // own throw.
    void (*raise)();
    PF_Err expected;
  };
  // The rows reach each of the three handlers in MainEntry. The last two share the catch-all: an
  // exception of another type, and an int.
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, PF_Err_OUT_OF_MEMORY},
      {"host error", [] { RaiseError(PF_Interrupt_CANCEL); }, PF_Interrupt_CANCEL},
      {"runtime_error", [] { throw std::runtime_error("x"); }, PF_Err_BAD_CALLBACK_PARAM},
      {"int", [] { throw 7; }, PF_Err_BAD_CALLBACK_PARAM},
  };
  for (const Case& c : cases) {
    FakeHost host;
    // The throw comes from inside the host's UI callback, when the suite is already acquired and
    // the handler is halfway through.
    host.update_ui_throw = c.raise;
    EXPECT_EQ(Send(host, PF_Cmd_UPDATE_PARAMS_UI), c.expected) << c.what;
    // Just one update is recorded: an exception stops the sequence, unlike a returned error, after
    // which the remaining controls are still updated.
    EXPECT_EQ(host.ui_updates.size(), 1u) << c.what;
    EXPECT_EQ(host.UseOf(kPFParamUtilsSuite, 2).acquired, 1) << c.what;
    EXPECT_TRUE(host.SuitesBalanced()) << c.what;
  }
}

TEST(MainEntryTest, RefusedSuiteEndsTheCommandWithBadCallbackParam) {
  FakeHost host;
  // Here the basic suite exists and only this one is refused, so the error comes from the
  // handler's first use of it and not from building the EffectCall.
  host.refused_suites.insert({kPFParamUtilsSuite, 2});
  EXPECT_EQ(Send(host, PF_Cmd_USER_CHANGED_PARAM), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(host.ui_updates.empty());
  EXPECT_TRUE(host.SuitesBalanced());
}

}  // namespace
}  // namespace orbulet
