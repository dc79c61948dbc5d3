// The host's callbacks and suites, called the way a module calls them.
#include "host/core/session/host_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/core/session/fixed_point.h"
#include "host/core/session/session.h"
#include "host/core/pixels/sampling_suites.h"

namespace host {
namespace {

// Parameter 0 is the input layer, so the fixture's first appended definition gets index 1 and the
// second index 2. Reordering the Append calls in the constructor means changing these too.
constexpr PF_ParamIndex kSlider = 1;
constexpr PF_ParamIndex kColor = 2;

// Stands in as the session's module entry. The tests below send no command; they call the host's
// callbacks and suites themselves, so an entry that only answers PF_Err_NONE is enough.
PF_Err NoModule(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return PF_Err_NONE;
}

// GoogleTest builds a new fixture for each test, so fault plans, keyframes and the recording
// switch set on the session in one test do not reach the next. Inside a test they persist until
// set again, and the tests that make several HostCalls rely on that.
class HostCallTest : public ::testing::Test {
 protected:
  HostCallTest() : session(NoModule) {
    // Without recording, the log, the suite counts and the audit's list of host calls stay empty,
    // and most assertions below read one of them.
    session.SetRecording(true);
    ParamDefinitions defs;
    PF_ParamDef def{};
    def.param_type = PF_Param_FIX_SLIDER;
    def.u.fd = {0, 0, ToFixed(100), 0, ToFixed(100), 0, 1, 0};
    defs.Append(def);
    // The record is reused, so it is cleared first; otherwise the slider's fields would remain in
    // the colour definition.
    def = {};
    def.param_type = PF_Param_COLOR;
    def.u.cd = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    defs.Append(def);
    session.params().Reset(defs);
    // Both sides are odd so that halving one shows the rounding: a width of 9 becomes 5, not 4.
    session.SetInputLayer(OwnedWorld::Make(9, 5, Depth::k8));
  }

  // The cast is unchecked: Suite must be the struct that belongs to this name and version. A
  // failed acquire is reported but does not stop the test, because a fatal assertion cannot be
  // used in a function that returns a value; the caller may then receive null.
  template <typename Suite>
  const Suite* Acquire(HostCall& call, const char* name, A_long version) {
    const void* suite = nullptr;
    EXPECT_EQ(call.in_data().pica_basicP->AcquireSuite(name, version, &suite), PF_Err_NONE)
        << name << " " << version;
    return static_cast<const Suite*>(suite);
  }

  Session session;
};

TEST_F(HostCallTest, FrameRecordDescribesTheSettings) {
  RenderSettings settings;
  // The numerator becomes time_scale and the denominator the step of one frame, so the time 2002
  // below is 2 * 1001, the start of frame 2.
  settings.rate = ParseFrameRate("30000/1001");
  settings.downsample_x = {1, 2};
  settings.shutter_angle_degrees = 180;
  settings.version = {12, 10};
  HostCall call(session, 2002, settings);
  const PF_InData& in = call.in_data();
  EXPECT_EQ(in.time_scale, 30000u);
  EXPECT_EQ(in.time_step, 1001);
  EXPECT_EQ(in.local_time_step, 1001);
  EXPECT_EQ(in.current_time, 2002);
  // The angle is 16.16 fixed point as a fraction of a full turn: 180 / 360 * 65536 = 32768 =
  // 0x8000.
  EXPECT_EQ(in.shutter_angle, 0x8000);
  EXPECT_EQ(in.version.major, 12);
  EXPECT_EQ(in.version.minor, 10);
  EXPECT_EQ(in.width, 9);  // full resolution, whatever the downsample
  EXPECT_EQ(in.downsample_x.den, 2u);
  // Callbacks receive only effect_ref, so it has to lead back to the context of this very call.
  EXPECT_EQ(&ContextOf(in.effect_ref), &call.context());
  // The layer is handed out downsampled, sizes rounded up.
  EXPECT_EQ(call.params()[0]->u.ld.width, 5);
  EXPECT_EQ(call.params()[0]->u.ld.height, 5);
  // A decimal rate is refused by exception; the accepted spelling used above is a fraction of
  // whole numbers.
  EXPECT_THROW(ParseFrameRate("29.97"), std::invalid_argument);
}

TEST_F(HostCallTest, EverySuiteIsServedAndCounted) {
  struct Case { const char* name; A_long version; };
  const Case suites[] = {
      {kPFParamUtilsSuite, 2}, {kPFColorParamSuite, 1}, {kPFWorldSuite, 1}, {kPFWorldSuite, 2},
      {kPFIterateFloatSuite, 1}, {kPFSampling8Suite, 1}, {kPFSampling16Suite, 1},
      {kPFSamplingFloatSuite, 1}, {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 5},
      {kAEGPLightSuite, 1}, {kAEGPStreamSuite, 4}};
  HostCall call(session, 0);
  const SPBasicSuite& basic = *call.in_data().pica_basicP;
  for (const Case& c : suites) {
    const void* suite = nullptr;
    EXPECT_EQ(basic.AcquireSuite(c.name, c.version, &suite), PF_Err_NONE) << c.name;
    EXPECT_NE(suite, nullptr) << c.name;
  }
  // Every suite has been acquired once and none released, so the ledger must show the imbalance
  // before the releases below settle it.
  EXPECT_FALSE(Balanced(call.suites()));
  for (const Case& c : suites) EXPECT_EQ(basic.ReleaseSuite(c.name, c.version), PF_Err_NONE);
  EXPECT_TRUE(Balanced(call.suites()));

  // Starts as a non-null pointer, so the null found after the refusal proves that the host cleared
  // the result and did not just leave it alone.
  const void* suite = &basic;
  EXPECT_NE(basic.AcquireSuite(kPFWorldSuite, 3, &suite), PF_Err_NONE);
  EXPECT_EQ(suite, nullptr);
  EXPECT_NE(basic.AcquireSuite("No Such Suite", 1, &suite), PF_Err_NONE);
  // A refusal is booked under the version that was asked for, even one the host does not serve.
  // The count for version 2 stays at the one acquire made in the loop, and its release did not
  // lower it.
  EXPECT_EQ(BalanceOf(call.suites(), kPFWorldSuite, 3).refused, 1);
  EXPECT_EQ(BalanceOf(call.suites(), kPFWorldSuite, 2).acquired, 1);
}

TEST_F(HostCallTest, UnavailableSuiteIsRefusedAndMissingBasicSuiteIsNull) {
  FaultPlan faults;
  // Availability is planned per name and version: version 2 is refused while version 1 of the same
  // suite is still served.
  faults.unavailable_suites = {{kPFWorldSuite, 2}};
  session.SetFaults(faults);
  {
    HostCall call(session, 0);
    const void* suite = nullptr;
    EXPECT_EQ(call.in_data().pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(suite, nullptr);
    EXPECT_EQ(call.in_data().pica_basicP->AcquireSuite(kPFWorldSuite, 1, &suite), PF_Err_NONE);
  }
  // The first call is gone by now, closed by its own scope. The changed plan is given to the
  // session before the next HostCall is made, whose frame record then carries a null pica_basicP.
  faults.no_basic_suite = true;
  session.SetFaults(faults);
  HostCall call(session, 0);
  EXPECT_EQ(call.in_data().pica_basicP, nullptr);
}

TEST_F(HostCallTest, CheckoutEvaluatesAtTimeOverScaleAndIsLogged) {
  // The value rises by 10 per second between the keys, which gives 15 at 1.5 s. The second
  // checkout asks for 600 / 1200 = 0.5 s and gets 5, so the scale passed in counts and not the
  // call's own rate.
  session.params().SetKeyframes(kSlider, {{0.0, ParamValue::Scalar(0)}, {2.0, ParamValue::Scalar(20)}});
  HostCall call(session, 0);
  const PF_InData& in = call.in_data();
  PF_ParamDef record;
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 45, 3, 30, &record), PF_Err_NONE);
  EXPECT_EQ(record.u.fd.value, ToFixed(15));  // 45 / 30 = 1.5 s
  EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &record), PF_Err_NONE);
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 600, 1, 1200, &record), PF_Err_NONE);
  EXPECT_EQ(record.u.fd.value, ToFixed(5));

  const CallRecords checkouts = Filter(call.log(), CallKind::kCheckoutParam);
  // Fatal, because the lines below index into the records.
  ASSERT_EQ(checkouts.size(), 2u);
  EXPECT_EQ(checkouts[0].index, kSlider);
  EXPECT_EQ(checkouts[0].time, 45);
  EXPECT_EQ(checkouts[0].time_step, 3);
  EXPECT_EQ(checkouts[0].time_scale, 30u);
  // checkin_param is given only the record, yet the log names the parameter, so the host can tell
  // which checkout a record came from.
  EXPECT_EQ(Filter(call.log(), CallKind::kCheckinParam).at(0).index, kSlider);

  // Index 0 yields the input layer. The data pointers are equal, so the record refers to the
  // call's own pixels and not to a copy.
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 0, 0, 1, 30, &record), PF_Err_NONE);
  EXPECT_EQ(record.u.ld.data, call.input().world()->data);
  EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 40, 0, 1, 30, &record), PF_Err_INVALID_INDEX);
}

TEST_F(HostCallTest, RefusedCheckoutLeavesTheRecordCleared) {
  FaultPlan faults;
  faults.refused_checkouts[kSlider] = PF_Err_INTERNAL_STRUCT_DAMAGED;
  session.SetFaults(faults);
  // A non-zero value, so that the zero expected below cannot be the parameter's real value.
  session.params().SetValue(kSlider, 7);
  HostCall call(session, 0);
  PF_ParamDef record;
  // Fills the record with junk first; only a callback that clears it can produce the zeros checked
  // below. A refusal planned through host_call, tested further down, leaves the record as it was
  // instead.
  std::memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(call.in_data().inter.checkout_param(call.in_data().effect_ref, kSlider, 0, 1, 30, &record),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(record.u.fd.value, 0);
  EXPECT_EQ(record.param_type, 0);
}

TEST_F(HostCallTest, ProgressAndAddParamFailAtTheirNthCall) {
  struct Case { PF_Err code; PF_Err expected; };
  // A planned code of PF_Err_NONE stands for the default and comes back as PF_Interrupt_CANCEL;
  // another code is returned as it is.
  for (const Case c : {Case{PF_Err_NONE, PF_Interrupt_CANCEL}, Case{PF_Err_OUT_OF_MEMORY, PF_Err_OUT_OF_MEMORY}}) {
    FaultPlan faults;
    faults.progress_cancel = {3, c.code};
    faults.add_param = {2, PF_Err_INVALID_CALLBACK};
    session.SetFaults(faults);
    HostCall call(session, 0);
    ParamDefinitions collected;
    // Without a target for the definitions add_param would fail by itself, and the planned failure
    // of the second call could not be told apart.
    call.CollectDefinitions(&collected);
    const PF_InData& in = call.in_data();
    EXPECT_EQ(in.inter.progress(in.effect_ref, 1, 10), PF_Err_NONE);
    EXPECT_EQ(in.inter.progress(in.effect_ref, 2, 10), PF_Err_NONE);
    EXPECT_EQ(in.inter.progress(in.effect_ref, 3, 10), c.expected);
    PF_ParamDef def{};
    def.param_type = PF_Param_CHECKBOX;
    EXPECT_EQ(in.inter.add_param(in.effect_ref, -1, &def), PF_Err_NONE);
    EXPECT_EQ(in.inter.add_param(in.effect_ref, -1, &def), PF_Err_INVALID_CALLBACK);
    // The plan hits the second call only, so the third succeeds again. The refused definition is
    // not collected, which leaves the layer plus the first and third checkbox.
    EXPECT_EQ(in.inter.add_param(in.effect_ref, -1, &def), PF_Err_NONE);
    EXPECT_EQ(collected.size(), 3);  // the layer and two checkboxes
    const CallRecords progress = Filter(call.log(), CallKind::kProgress);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[2].current, 3);
    EXPECT_EQ(progress[2].total, 10);
  }
}

TEST_F(HostCallTest, ProgressAnswersWhatTheProgramSays) {
  std::vector<std::pair<A_long, A_long>> seen;
  RenderSettings settings;
  // The function's return value becomes the answer of the progress callback and is also what the
  // log keeps as the result. It captures `seen` by reference, so `seen` is declared before the
  // call that uses it.
  settings.on_progress = [&](A_long current, A_long total) {
    seen.emplace_back(current, total);
    return current >= 2 ? PF_Interrupt_CANCEL : PF_Err_NONE;
  };
  HostCall call(session, 0, settings);
  const PF_InData& in = call.in_data();
  EXPECT_EQ(in.inter.progress(in.effect_ref, 1, 10), PF_Err_NONE);
  EXPECT_EQ(in.inter.progress(in.effect_ref, 2, 10), PF_Interrupt_CANCEL);
  EXPECT_EQ(seen, (std::vector<std::pair<A_long, A_long>>{{1, 10}, {2, 10}}));
  const CallRecords progress = Filter(call.log(), CallKind::kProgress);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[1].result, PF_Interrupt_CANCEL);
}

TEST_F(HostCallTest, WorldsArePaddedTrackedAndKeptWhenDisposed) {
  HostCall call(session, 0);
  const PF_ProgPtr ref = call.in_data().effect_ref;
  const auto* suite1 = Acquire<PF_WorldSuite1>(call, kPFWorldSuite, 1);
  const auto* suite2 = Acquire<PF_WorldSuite2>(call, kPFWorldSuite, 2);

  PF_EffectWorld deep, floats;
  ASSERT_EQ(suite1->new_world(ref, 3, 2, PF_NewWorldFlag_DEEP_PIXELS | PF_NewWorldFlag_CLEAR_PIXELS, &deep),
            PF_Err_NONE);
  ASSERT_EQ(suite2->PF_NewWorld(ref, 5, 4, true, PF_PixelFormat_ARGB128, &floats), PF_Err_NONE);
  // Rows are longer than their pixels, 3 * 8 = 24 and 5 * 16 = 80 bytes, so code that steps by
  // width instead of rowbytes lands on the wrong pixels.
  EXPECT_GT(deep.rowbytes, 3 * static_cast<A_long>(sizeof(PF_Pixel16)));
  EXPECT_GT(floats.rowbytes, 5 * static_cast<A_long>(sizeof(PF_PixelFloat)));
  EXPECT_TRUE(deep.world_flags & PF_WorldFlag_DEEP);
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  EXPECT_EQ(suite2->PF_GetPixelFormat(&floats, &format), PF_Err_NONE);
  EXPECT_EQ(format, PF_PixelFormat_ARGB128);
  // World Suite 2 also answers for a world made by suite 1, where the deep flag was the only
  // statement of its format.
  EXPECT_EQ(suite2->PF_GetPixelFormat(&deep, &format), PF_Err_NONE);
  EXPECT_EQ(format, PF_PixelFormat_ARGB64);

  // Mark one pixel of the second row, then dispose in reverse order.
  auto* row1 = reinterpret_cast<PF_PixelFloat*>(static_cast<char*>(floats.data) + floats.rowbytes);
  // Row 1 starts rowbytes after data, so this is pixel (2, 1), read back after disposal below.
  row1[2].red = 0.25f;
  EXPECT_EQ(suite2->PF_DisposeWorld(ref, &floats), PF_Err_NONE);
  EXPECT_EQ(call.live_world_count(), 1);
  EXPECT_EQ(suite1->dispose_world(ref, &deep), PF_Err_NONE);
  // The first dispose already took the world off the live list, so the host no longer accepts it.
  EXPECT_EQ(suite1->dispose_world(ref, &deep), PF_Err_BAD_CALLBACK_PARAM);  // twice

  std::vector<OwnedWorld> disposed = call.TakeDisposedWorlds();
  ASSERT_EQ(disposed.size(), 2u);
  // The 16-bit world was made first but disposed last; its place at the front shows that disposal
  // order does not matter.
  EXPECT_EQ(disposed[0].format(), PF_PixelFormat_ARGB64);  // creation order
  // Disposing keeps the pixels for inspection: the mark is still there, and its neighbour holds
  // the zero from the cleared allocation.
  EXPECT_EQ(disposed[1].PixelFloat(2, 1).red, 0.25f);
  EXPECT_EQ(disposed[1].PixelFloat(1, 1).red, 0.0f);
  EXPECT_EQ(call.live_world_count(), 0);
}

TEST_F(HostCallTest, WorldFaultsFailOrGiveNoPixels) {
  for (const bool without_pixels : {false, true}) {
    FaultPlan faults;
    // The plan hits the second new_world. The last field picks between an error and a reported
    // success whose world has a null data pointer.
    faults.new_world = {2, PF_Err_OUT_OF_MEMORY, without_pixels};
    session.SetFaults(faults);
    HostCall call(session, 0);
    const PF_ProgPtr ref = call.in_data().effect_ref;
    const auto* suite = Acquire<PF_WorldSuite1>(call, kPFWorldSuite, 1);
    PF_EffectWorld first, second;
    EXPECT_EQ(suite->new_world(ref, 2, 2, 0, &first), PF_Err_NONE);
    EXPECT_NE(first.data, nullptr);
    const PF_Err error = suite->new_world(ref, 2, 2, 0, &second);
    // `second` is not initialised here, so in both variants the host must have written the null
    // itself.
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(error, without_pixels ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY);
    // A world without pixels was still handed out and still has to be disposed, so it counts as
    // live; a failed new_world leaves only the first.
    EXPECT_EQ(call.live_world_count(), without_pixels ? 2 : 1);
  }
}

TEST_F(HostCallTest, FillScalesTheColourToTheDepthAndClipsTheRect) {
  HostCall call(session, 0);
  const PF_ProgPtr ref = call.in_data().effect_ref;
  OwnedWorld deep = OwnedWorld::Make(4, 3, Depth::k16, false);
  OwnedWorld floats = OwnedWorld::Make(4, 3, Depth::kFloat, false);
  const PF_Pixel color{255, 128, 1, 0};
  // Left, top, right, bottom, with right and bottom exclusive. Clipped to a width of 4 it covers x
  // 1 to 3 in row 1 only, which is why pixel (1, 2) below stays untouched.
  const PF_LRect rect{1, 1, 10, 2};
  PF_UtilCallbacks& utils = *call.in_data().utils;
  EXPECT_EQ(utils.fill(ref, &color, &rect, deep.world()), PF_Err_NONE);
  // A null colour fills with zeros and a null rect means the whole world, so even the last pixel
  // must have zero alpha.
  EXPECT_EQ(utils.fill(ref, nullptr, nullptr, floats.world()), PF_Err_NONE);
  EXPECT_EQ(deep.Pixel16(3, 1).alpha, 32768);
  // Channels scale from 0..255 to 0..32768 and round to nearest: 128 * 32768 / 255 = 16448.25
  // gives 16448, and 1 * 32768 / 255 = 128.5 and a little gives 129.
  EXPECT_EQ(deep.Pixel16(3, 1).red, 16448);
  EXPECT_EQ(deep.Pixel16(3, 1).green, 129);
  EXPECT_NE(deep.Pixel16(0, 1).alpha, 32768);  // outside the rect: untouched
  EXPECT_NE(deep.Pixel16(1, 2).alpha, 32768);
  EXPECT_EQ(floats.PixelFloat(3, 2).alpha, 0.0f);

  FaultPlan faults;
  faults.fill = {1, PF_Err_INTERNAL_STRUCT_DAMAGED};
  session.SetFaults(faults);
  // A second call on the same thread while the first is alive; as locals they are destroyed in
  // reverse order, as HostCall requires.
  HostCall failing(session, 0);
  EXPECT_EQ(failing.in_data().utils->fill(failing.in_data().effect_ref, nullptr, nullptr, floats.world()),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
}

TEST_F(HostCallTest, ColourSuiteGivesTheFloatColourOfTheCheckedOutParameter) {
  session.params().SetKeyframes(
      kColor, {{0.0, ParamValue::ColorFloat({1, 0, 0, 0})}, {1.0, ParamValue::ColorFloat({1, 0.5f, 0, 0})}});
  HostCall call(session, 15);  // 0.5 s, at 30 per second
  const PF_InData& in = call.in_data();
  const auto* suite = Acquire<PF_ColorParamSuite1>(call, kPFColorParamSuite, 1);
  PF_ParamDef record;
  // Time 30 at scale 30 is 1 s, the second key, so red is 0.5. The call's own time is halfway
  // between the keys, so the same suite function must give 0.25 for the record in params().
  ASSERT_EQ(in.inter.checkout_param(in.effect_ref, kColor, 30, 1, 30, &record), PF_Err_NONE);
  PF_PixelFloat color{};
  EXPECT_EQ(suite->PF_GetFloatingPointColorFromColorDef(in.effect_ref, &record, &color), PF_Err_NONE);
  EXPECT_EQ(color.red, 0.5f);
  in.inter.checkin_param(in.effect_ref, &record);
  // A record of the command's own parameter array shows the call's time.
  EXPECT_EQ(suite->PF_GetFloatingPointColorFromColorDef(in.effect_ref, call.params()[kColor], &color),
            PF_Err_NONE);
  EXPECT_EQ(color.red, 0.25f);
}

TEST_F(HostCallTest, UpdateParamUIRecordsTheStateButNotTheValue) {
  session.params().SetValue(kSlider, 3);
  HostCall call(session, 0);
  const auto* suite = Acquire<PF_ParamUtilsSuite2>(call, kPFParamUtilsSuite, 2);
  // Works on a copy, so the call's own parameter array keeps its state and only the suite function
  // can carry the change to the session.
  PF_ParamDef changed = *call.params()[kSlider];
  changed.ui_flags |= PF_PUI_DISABLED;
  changed.flags |= PF_ParamFlag_COLLAPSE_TWIRLY;
  changed.u.fd.value = ToFixed(50);
  EXPECT_EQ(suite->PF_UpdateParamUI(call.in_data().effect_ref, kSlider, &changed), PF_Err_NONE);
  // The index is out of range and refused, but the attempt is logged as well, hence two records
  // below.
  EXPECT_EQ(suite->PF_UpdateParamUI(call.in_data().effect_ref, 9, &changed), PF_Err_INVALID_INDEX);
  EXPECT_EQ(session.params().ui_state(kSlider).ui_flags, PF_PUI_DISABLED);
  EXPECT_EQ(session.params().ui_state(kSlider).flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  // The 50 written into the copied record is ignored; the session still holds the 3 set at the
  // start.
  EXPECT_EQ(session.params().ValueAt(kSlider, 0, 1, 1).x, 3);
  const CallRecords updates = Filter(call.log(), CallKind::kUpdateParamUI);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].ui_flags, PF_PUI_DISABLED);
  // Later calls show the parameter greyed out.
  HostCall later(session, 0);
  EXPECT_EQ(later.params()[kSlider]->ui_flags, PF_PUI_DISABLED);
}
// Differs from the codes the host gives for its own refusals in these tests, so seeing it shows
// that the planned fault fired.
constexpr PF_Err kCode = PF_Err_INTERNAL_STRUCT_DAMAGED;

TEST_F(HostCallTest, TheCountedCallFailsInThePlannedWay) {
  // One fault with the check that provokes it. `check` is a plain function pointer, so the lambdas
  // in the table cannot capture anything.
  struct Case {
    const char* what;
    CallFault fault;
    // Runs calls 2 on (call 1 acquires World Suite 2) and checks them.
    void (*check)(HostCall& call, const PF_WorldSuite2& worlds);
  };
  const Case cases[] = {
      {"checkout refused", {2, FaultKind::kError, kCode},
       [](HostCall& call, const PF_WorldSuite2&) {
         // The type is set beforehand to show that kError skips the work altogether: the record
         // comes back exactly as passed in.
         PF_ParamDef record{};
         record.param_type = PF_Param_CHECKBOX;  // left as it was
         const PF_InData& in = call.in_data();
         EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 0, 1, 30, &record), kCode);
         EXPECT_EQ(record.param_type, PF_Param_CHECKBOX);
         EXPECT_EQ(call.audit().open_checkouts, 0);
       }},
      {"checkout failing after the work", {2, FaultKind::kErrorAfterWork, kCode},
       [](HostCall& call, const PF_WorldSuite2&) {
         PF_ParamDef record{};
         const PF_InData& in = call.in_data();
         EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 0, 1, 30, &record), kCode);
         // With kErrorAfterWork the record has been filled although the call reports failure, so
         // its contents are no sign of success.
         EXPECT_EQ(record.param_type, PF_Param_FIX_SLIDER);
         EXPECT_EQ(call.audit().open_checkouts, 0);  // a failed checkout owes no check-in
       }},
      {"a way the checkout does not have", {2, FaultKind::kNullResult, kCode},
       [](HostCall& call, const PF_WorldSuite2&) {
         PF_ParamDef record{};
         const PF_InData& in = call.in_data();
         // A checkout has no null result to give, so the fault is passed over and the call
         // succeeds. One checkout stays open because this check does not check it in.
         EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 0, 1, 30, &record), PF_Err_NONE);
         EXPECT_EQ(call.audit().open_checkouts, 1);
       }},
      {"check-in refused", {3, FaultKind::kError, kCode},
       [](HostCall& call, const PF_WorldSuite2&) {
         PF_ParamDef record{};
         const PF_InData& in = call.in_data();
         EXPECT_EQ(in.inter.checkout_param(in.effect_ref, kSlider, 0, 1, 30, &record), PF_Err_NONE);
         // Planned as call 3: the acquire is call 1 and the checkout call 2.
         EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &record), kCode);
         EXPECT_EQ(call.audit().open_checkouts, 0);  // the module did its part
       }},
      {"new world without pixels", {2, FaultKind::kWithoutPixels, kCode},
       [](HostCall& call, const PF_WorldSuite2& worlds) {
         PF_EffectWorld world{};
         EXPECT_EQ(worlds.PF_NewWorld(call.in_data().effect_ref, 3, 2, true,
                                      PF_PixelFormat_ARGB32, &world),
                   PF_Err_NONE);
         EXPECT_EQ(world.data, nullptr);
         // Only the pixels are withheld. The size is filled in and the world is live, so the
         // module still owes a dispose.
         EXPECT_EQ(world.width, 3);
         EXPECT_EQ(call.live_world_count(), 1);
       }},
      {"new world failing after the work", {2, FaultKind::kErrorAfterWork, kCode},
       [](HostCall& call, const PF_WorldSuite2& worlds) {
         PF_EffectWorld world{};
         EXPECT_EQ(worlds.PF_NewWorld(call.in_data().effect_ref, 3, 2, true,
                                      PF_PixelFormat_ARGB32, &world),
                   kCode);
         EXPECT_NE(world.data, nullptr);
         EXPECT_EQ(call.live_world_count(), 0);  // not the module's to dispose
         // The host took the world back when it reported the error, so this dispose names a world
         // that was not handed out and is counted as stray.
         EXPECT_EQ(worlds.PF_DisposeWorld(call.in_data().effect_ref, &world),
                   PF_Err_BAD_CALLBACK_PARAM);
         EXPECT_EQ(call.audit().stray_disposals, 1);
       }},
      {"dispose refused", {3, FaultKind::kError, kCode},
       [](HostCall& call, const PF_WorldSuite2& worlds) {
         PF_EffectWorld world{};
         const PF_ProgPtr ref = call.in_data().effect_ref;
         ASSERT_EQ(worlds.PF_NewWorld(ref, 3, 2, true, PF_PixelFormat_ARGB32, &world),
                   PF_Err_NONE);
         EXPECT_EQ(worlds.PF_DisposeWorld(ref, &world), kCode);
         // The refused dispose leaves the world live, yet the account below records the attempt
         // and the suite version that made it, so a refusal is not mistaken for a leak by the
         // module.
         EXPECT_EQ(call.live_world_count(), 1);
         ASSERT_EQ(call.audit().worlds.size(), 1u);
         EXPECT_EQ(call.audit().worlds[0].dispose_calls, 1);
         EXPECT_EQ(call.audit().worlds[0].disposed_by, 2);
       }},
      {"a suite handed out as null", {2, FaultKind::kNullResult, kCode},
       [](HostCall& call, const PF_WorldSuite2&) {
         const void* suite = &call;
         EXPECT_EQ(call.in_data().pica_basicP->AcquireSuite(kPFColorParamSuite, 1, &suite),
                   PF_Err_NONE);
         EXPECT_EQ(suite, nullptr);
         // The acquire reported success, but with a null table the ledger books it as refused.
         EXPECT_EQ(BalanceOf(call.suites(), kPFColorParamSuite, 1).refused, 1);
       }},
      {"a cancel", {2, FaultKind::kError, PF_Interrupt_CANCEL},
       [](HostCall& call, const PF_WorldSuite2&) {
         const PF_InData& in = call.in_data();
         EXPECT_EQ(in.inter.progress(in.effect_ref, 1, 2), PF_Interrupt_CANCEL);
         // The fault is spent after the one call it was planned for; the next progress call goes
         // through.
         EXPECT_EQ(in.inter.progress(in.effect_ref, 2, 2), PF_Err_NONE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultPlan faults;
    faults.host_call = c.fault;
    session.SetFaults(faults);
    HostCall call(session, 0);
    // This is counted call 1. Another host call before it would shift the numbers in every case of
    // the table.
    const auto* worlds = Acquire<PF_WorldSuite2>(call, kPFWorldSuite, 2);
    ASSERT_NE(worlds, nullptr);
    c.check(call, *worlds);
  }
}

// The counting wrapper costs every sample; a call hands it out only when a
// fault is planned (or calls are traced), and both tables sample alike.
TEST_F(HostCallTest, SamplingIsCountedOnlyWhereFaultsAreArmed) {
  session.SetRecording(false);  // recording traces, and so counts, every call
  for (const bool armed : {false, true}) {
    SCOPED_TRACE(armed ? "armed" : "not armed");
    FaultPlan faults;
    // Call 1000 is far out of reach for the two samples taken here, so the plan arms the counting
    // without making a sample fail.
    if (armed) faults.sampling_call = {1000, FaultKind::kError, PF_Err_OUT_OF_MEMORY};
    session.SetFaults(faults);
    HostCall call(session, 0);
    const PF_InData& in = call.in_data();
    const void* table = nullptr;
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kPFSampling8Suite, 1, &table), PF_Err_NONE);
    const SamplingCount expected = armed ? SamplingCount::kCounted : SamplingCount::kUncounted;
    // Compares addresses: the host must hand out the very table of the expected kind, not one that
    // merely behaves like it.
    EXPECT_EQ(table, &Sampling8SuiteTable(expected));
    const auto* sampling = static_cast<const PF_Sampling8Suite1*>(table);
    PF_SampPB params{};
    params.src = call.input().world();
    // Radii and positions are 16.16 fixed point, so the area is centred on (5, 7) with radius 3.
    // That centre lies below row 4, the last of the 9 by 5 layer, so the comparison includes
    // sampling past the edge.
    params.x_radius = params.y_radius = 3 << 16;
    PF_Pixel8 pixel{};
    PF_Pixel8 counted{};
    ASSERT_EQ(sampling->area_sample(in.effect_ref, 5 << 16, 7 << 16, &params, &pixel),
              PF_Err_NONE);
    // Goes through the counting table directly in both rounds. Armed, it adds the second of the
    // two counted samples; not armed, the count stays 0 even though this table was used.
    ASSERT_EQ(Sampling8SuiteTable().area_sample(in.effect_ref, 5 << 16, 7 << 16, &params,
                                                &counted),
              PF_Err_NONE);
    EXPECT_EQ(std::memcmp(&pixel, &counted, sizeof pixel), 0);
    EXPECT_EQ(call.audit().sampling_calls, armed ? 2 : 0);
    EXPECT_EQ(in.pica_basicP->ReleaseSuite(kPFSampling8Suite, 1), PF_Err_NONE);
  }
}

TEST_F(HostCallTest, CountedCallsAreTracedWhileRecordingAndSamplingCountsApart) {
  FaultPlan faults;
  // Samples have their own counter: the acquire before them does not count, so the second
  // nn_sample is the one that fails. The plan is set once for both rounds, and each new HostCall
  // starts counting afresh.
  faults.sampling_call = {2, FaultKind::kError, PF_Err_OUT_OF_MEMORY};
  session.SetFaults(faults);
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    session.SetRecording(recording);
    HostCall call(session, 0);
    const PF_InData& in = call.in_data();
    const void* table = nullptr;
    ASSERT_EQ(in.pica_basicP->AcquireSuite(kPFSampling8Suite, 1, &table), PF_Err_NONE);
    const auto* sampling = static_cast<const PF_Sampling8Suite1*>(table);
    PF_SampPB params{};
    params.src = call.input().world();
    PF_Pixel8 pixel{};
    EXPECT_EQ(sampling->nn_sample(in.effect_ref, 0, 0, &params, &pixel), PF_Err_NONE);
    EXPECT_EQ(sampling->nn_sample(in.effect_ref, 0, 0, &params, &pixel), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(in.inter.progress(in.effect_ref, 1, 1), PF_Err_NONE);
    EXPECT_EQ(in.pica_basicP->ReleaseSuite(kPFSampling8Suite, 1), PF_Err_NONE);

    const CallAudit audit = call.audit();
    if (recording) {
      // The acquire, the progress call and the release, in that order. The two samples appear only
      // in sampling_calls, so they do not shift the numbering that host_call faults use.
      ASSERT_EQ(audit.host_calls.size(), 3u);
      EXPECT_STREQ(audit.host_calls[0].name, "AcquireSuite");
      EXPECT_EQ(audit.host_calls[0].subject, kPFSampling8Suite);
      EXPECT_STREQ(audit.host_calls[1].name, "progress");
      EXPECT_STREQ(audit.host_calls[2].name, "ReleaseSuite");
      EXPECT_EQ(audit.sampling_calls, 2);
      EXPECT_EQ(call.log().size(), 3u);
      EXPECT_TRUE(Balanced(call.suites()));
      EXPECT_EQ(BalanceOf(call.suites(), kPFSampling8Suite, 1).acquired, 1);
    } else {
      // The fault still fires; nothing is kept.
      EXPECT_TRUE(audit.host_calls.empty());
      EXPECT_TRUE(call.log().empty());
      EXPECT_TRUE(call.suites().empty());
    }
  }
}

}  // namespace
}  // namespace host
