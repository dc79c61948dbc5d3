/*
 * Drives the suites through the function pointers in their tables, as the module does, and checks
 * their answers for a small composition. The fixture builds that composition and a CallContext
 * that points at it; tests reach the effect's layer through ref() and other layers by index. They
 * cover walking between handles, stream values, the active time range, and the counting that picks
 * the call to fail. LayerAt makes a counted suite call itself, which matters wherever a test sets
 * or reads the counter.
 */
#include "host/core/composition/composition_suites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/core/composition/composition.h"
#include "host/core/session/call_context.h"

namespace host {
namespace {

const auto& kPF = PFInterfaceSuiteTable();
const auto& kLayers = LayerSuiteTable();
const auto& kLight = LightSuiteTable();
const auto& kStream = StreamSuiteTable();

// Apart from alpha, the values set here differ from the CompositionLayer defaults, so an answer
// taken from a default layer would show up.
CompositionLayer Spot() {
  CompositionLayer spot;
  spot.light_type = AEGP_LightType_SPOT;
  spot.intensity_percent = 80;
  spot.color = {1, 0.25, 0.5, 0.75};
  spot.cone_angle_degrees = 60;
  spot.cone_feather_percent = 0;
  spot.position = {1, 2, -3};
  return spot;
}

// After construction comp_ has index 0 for the effect's layer, 1 for the spot, 2 empty, 3 for an
// AV layer and 4 for a light of type 7 that is active from 1 s up to 2 s. context_ holds a pointer
// to comp_, so a test that moves comp_ away must point it at the new object.
class CompositionSuitesTest : public ::testing::Test {
 protected:
  CompositionSuitesTest() {
    context_.composition = &comp_;
    spot_ = comp_.AddLayer(Spot());
    empty_ = comp_.AddEmptyIndex();
    CompositionLayer av;
    av.object_type = AEGP_ObjectType_AV;
    av_ = comp_.AddLayer(av);
    CompositionLayer odd;
    odd.light_type = 7;
    odd.active_start_seconds = 1.0;
    odd.active_end_seconds = 2.0;
    odd_ = comp_.AddLayer(odd);
  }
  PF_ProgPtr ref() { return EffectRefOf(context_); }
  // Expects success even when the handle comes back null, as it does for empty_. Each use adds one
  // to the composition's call count.
  AEGP_LayerH LayerAt(A_long index) {
    AEGP_LayerH layer = nullptr;
    EXPECT_EQ(kLayers.AEGP_GetCompLayerByIndex(comp_.Handle(), index, &layer),
              PF_Err_NONE);
    return layer;
  }

  Composition comp_;
  CallContext context_;
  A_long spot_, empty_, av_, odd_;
};

TEST_F(CompositionSuitesTest, WalksFromTheEffectToItsLayers) {
  AEGP_LayerH effect = nullptr;
  ASSERT_EQ(kPF.AEGP_GetEffectLayer(ref(), &effect), PF_Err_NONE);
  ASSERT_NE(effect, nullptr);
  AEGP_CompH comp = nullptr;
  ASSERT_EQ(kLayers.AEGP_GetLayerParentComp(effect, &comp), PF_Err_NONE);
  EXPECT_EQ(comp, comp_.Handle());
  A_long count = 0;
  ASSERT_EQ(kLayers.AEGP_GetCompNumLayers(comp, &count), PF_Err_NONE);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(LayerAt(0), effect);
  EXPECT_EQ(LayerAt(empty_), nullptr) << "an empty index: no layer, no error";
  AEGP_LayerH beyond = nullptr;
  // Indices run from 0 to count - 1, so count itself is the first one out of range.
  EXPECT_EQ(kLayers.AEGP_GetCompLayerByIndex(comp, count, &beyond),
            PF_Err_BAD_CALLBACK_PARAM);

  struct Expect {
    A_long index;
    AEGP_ObjectType object;
    A_Err light_err;
    AEGP_LightType light;
  };
  // The 0 in the AV rows is a filler, since the light type is compared only when its query should
  // succeed. Type 7 shows that an unknown type comes back as it was set.
  for (const Expect& e :
       {Expect{0, AEGP_ObjectType_AV, PF_Err_BAD_CALLBACK_PARAM, 0},
        Expect{spot_, AEGP_ObjectType_LIGHT, PF_Err_NONE, 1},
        Expect{av_, AEGP_ObjectType_AV, PF_Err_BAD_CALLBACK_PARAM, 0},
        Expect{odd_, AEGP_ObjectType_LIGHT, PF_Err_NONE, 7}}) {
    // No row expects -1, so an output left unwritten fails the comparison.
    AEGP_ObjectType object = -1;
    EXPECT_EQ(kLayers.AEGP_GetLayerObjectType(LayerAt(e.index), &object),
              PF_Err_NONE);
    EXPECT_EQ(object, e.object) << "layer " << e.index;
    AEGP_LightType light = -1;
    EXPECT_EQ(kLight.AEGP_GetLightType(LayerAt(e.index), &light), e.light_err);
    if (e.light_err == PF_Err_NONE) {
      EXPECT_EQ(light, e.light) << "layer " << e.index;
    }
  }

  const A_Time now{12, 24};
  A_Matrix4 m{};
  ASSERT_EQ(
      kLayers.AEGP_GetLayerToWorldXformFromView(LayerAt(spot_), &now, &now, &m),
      PF_Err_NONE);
  // Row 3 is the translation. The parent scale is 100 percent, so the spot's position (1, 2, -3)
  // comes through unchanged.
  EXPECT_EQ(m.mat[3][0], 1);
  EXPECT_EQ(m.mat[3][2], -3);

  // The effect's layer need not be index 0; the context chooses it.
  context_.composition_layer_index = spot_;
  ASSERT_EQ(kPF.AEGP_GetEffectLayer(ref(), &effect), PF_Err_NONE);
  EXPECT_EQ(effect, LayerAt(spot_));

  // Handles follow a moved composition.
  Composition moved = std::move(comp_);
  context_.composition = &moved;
  ASSERT_EQ(kPF.AEGP_GetEffectLayer(ref(), &effect), PF_Err_NONE);
  ASSERT_EQ(kLayers.AEGP_GetLayerParentComp(effect, &comp), PF_Err_NONE);
  // The slot kept its address in the move, so this holds only if its owner pointer was changed to
  // the new object.
  EXPECT_EQ(comp, moved.Handle());

  context_.composition = nullptr;
  EXPECT_EQ(kPF.AEGP_GetEffectLayer(ref(), &effect), PF_Err_NONE);
  EXPECT_EQ(effect, nullptr) << "outside a composition the effect has no layer";
}

TEST_F(CompositionSuitesTest, StreamValuesOfALight) {
  const A_Time now{0, 1};
  struct Expect {
    AEGP_LayerStream stream;
    AEGP_StreamType type;
    double one_d;
  };
  for (const Expect& e :
       {Expect{AEGP_LayerStream_INTENSITY, AEGP_StreamType_OneD, 80},
        Expect{AEGP_LayerStream_CONE_ANGLE, AEGP_StreamType_OneD, 60},
        Expect{AEGP_LayerStream_CONE_FEATHER, AEGP_StreamType_OneD, 0}}) {
    AEGP_StreamVal2 value{};
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    EXPECT_EQ(kStream.AEGP_GetLayerStreamValue(LayerAt(spot_), e.stream,
                                               AEGP_LTimeMode_CompTime, &now,
                                               false, &value, &type),
              PF_Err_NONE);
    EXPECT_EQ(type, e.type);
    EXPECT_EQ(value.one_d, e.one_d) << "stream " << e.stream;
  }
  AEGP_StreamVal2 value{};
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  ASSERT_EQ(kStream.AEGP_GetLayerStreamValue(
                LayerAt(spot_), AEGP_LayerStream_COLOR, AEGP_LTimeMode_CompTime,
                &now, false, &value, &type),
            PF_Err_NONE);
  EXPECT_EQ(type, AEGP_StreamType_COLOR);
  EXPECT_EQ(value.color.alpha, 1);
  EXPECT_EQ(value.color.red, 0.25);
  EXPECT_EQ(value.color.green, 0.5);
  EXPECT_EQ(value.color.blue, 0.75);

  EXPECT_EQ(kStream.AEGP_GetLayerStreamValue(LayerAt(spot_), 20,
                                             AEGP_LTimeMode_CompTime, &now,
                                             false, &value, &type),
            PF_Err_BAD_CALLBACK_PARAM)
      << "a stream lights do not have";
  EXPECT_EQ(kStream.AEGP_GetLayerStreamValue(
                LayerAt(av_), AEGP_LayerStream_INTENSITY,
                AEGP_LTimeMode_CompTime, &now, false, &value, &type),
            PF_Err_BAD_CALLBACK_PARAM)
      << "an AV layer has no light streams";
}

TEST_F(CompositionSuitesTest, VideoIsActiveInsideTheHalfOpenRange) {
  A_Time time{};
  ASSERT_EQ(kPF.AEGP_ConvertEffectToCompTime(ref(), 59, 30, &time),
            PF_Err_NONE);
  EXPECT_EQ(time.value, 59);
  EXPECT_EQ(time.scale, 30u);
  // The odd layer is active from 1 s up to 2 s, which at scale 30 means values 30 to 59. The
  // quotients 30/30 and 60/30 are exact in a double, so both edges are tested without rounding.
  for (auto [value, active] :
       {std::pair{29, false}, {30, true}, {59, true}, {60, false}}) {
    const A_Time t{value, 30};
    // 2 is neither answer, so it would reveal an output that was not written.
    A_Boolean is_active = 2;
    ASSERT_EQ(kLayers.AEGP_IsVideoActive(LayerAt(odd_), AEGP_LTimeMode_CompTime,
                                         &t, &is_active),
              PF_Err_NONE);
    EXPECT_EQ(is_active, active) << value << "/30 s";
    ASSERT_EQ(kLayers.AEGP_IsVideoActive(
                  LayerAt(spot_), AEGP_LTimeMode_CompTime, &t, &is_active),
              PF_Err_NONE);
    EXPECT_TRUE(is_active) << "active at every time by default";
  }
  const A_Time no_scale{1, 0};
  A_Boolean is_active = 0;
  EXPECT_EQ(kLayers.AEGP_IsVideoActive(LayerAt(odd_), AEGP_LTimeMode_CompTime,
                                       &no_scale, &is_active),
            PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(CompositionSuitesTest, FailsExactlyTheChosenCall) {
  // Fetched before the counter is read, because LayerAt makes a counted call of its own.
  const AEGP_LayerH spot = LayerAt(spot_);
  const std::int64_t before = comp_.SuiteCalls();
  // LayerAt was call 1, so the failure is set for call 4, the third one below.
  comp_.FailCall(3, 1234);
  A_long count = 0;
  AEGP_ObjectType object = 0;
  A_Time time{};
  EXPECT_EQ(kLayers.AEGP_GetCompNumLayers(comp_.Handle(), &count), PF_Err_NONE);
  EXPECT_EQ(kLayers.AEGP_GetLayerObjectType(spot, &object), PF_Err_NONE);
  EXPECT_EQ(kPF.AEGP_ConvertEffectToCompTime(ref(), 0, 1, &time), 1234);
  EXPECT_EQ(kLayers.AEGP_GetCompNumLayers(comp_.Handle(), &count), PF_Err_NONE);
  // The failed call is counted as well, and the success after it shows that the failure does not
  // repeat.
  EXPECT_EQ(comp_.SuiteCalls(), before + 4);
}

TEST_F(CompositionSuitesTest, CountsCallsFromManyThreads) {
  // No suite call has been made yet, so the failure falls on number 500 of the 8 x 200 = 1600
  // calls below. It is set before the threads start because FailCall writes plain fields that
  // those calls read.
  comp_.FailCall(500, 99);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        AEGP_CompH comp = nullptr;
        // Takes the handle straight from comp_: LayerAt would add a suite call that could itself
        // become number 500, and its failure would not reach the tally.
        if (kLayers.AEGP_GetLayerParentComp(comp_.LayerHandle(spot_), &comp) ==
            99) {
          ++failures;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A counter that gave number 500 to two threads would make this 2, and one that skipped it would
  // make it 0.
  EXPECT_EQ(failures.load(), 1);
}

}  // namespace
}  // namespace host
