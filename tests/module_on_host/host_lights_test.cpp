/*
 * Checks how the light layers of a composition become entries of the lighting model, and when the
 * effect's own light is used instead. Tests add layers to the fixture's composition, then call
 * Gather for the walk over the layers alone or SetUpFrame for the whole set-up of a frame. The
 * walk's boolean result links the two: true leaves the frame with the composition's lights, false
 * adds the effect light and its white ambient to whatever was already gathered.
 */
#include "module/light/host_lights.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "module/common/frame_values.h"
#include "module/common/param_index.h"
#include "module/common/pixel_depth.h"
#include "module/effect/main_entry.h"
#include "module/light/frame_lighting.h"
#include "host/core/composition/composition.h"
#include "host/core/session/host.h"

namespace orbulet {
namespace {

using host::Composition;
using host::CompositionLayer;
using host::HostCall;
using host::OwnedWorld;

constexpr A_long kFrameTime = 10;  // frame 10 at 30 frames per second

// What one walk returned together with the model it filled, so a test can see lights that were
// offered even when the walk ended with false.
struct Gathered {
  bool supplied;
  LightingModel model;
};

// Tests give each light its own x, which then tells which layer an entry came from. The negative z
// is in front of the layer and comes out positive in the model.
CompositionLayer PointLight(double x, double intensity = 100) {
  CompositionLayer layer;
  layer.light_type = AEGP_LightType_POINT;
  layer.position = {x, 50, -200};
  layer.intensity_percent = intensity;
  return layer;
}

class HostLightsTest : public ::testing::Test {
 protected:
  HostLightsTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.ParamsSetup();
    session_.params().SetValue(PARAM_LIGHT_USING, 2);  // "AE Lights"
    // The session is given the address, so layers that a test adds later are seen by the next
    // walk.
    session_.SetComposition(&composition_, 0);
  }

  // GatherHostLights on a fresh model with unit coefficients, so entries show
  // the colours exactly as offered.
  Gathered Gather(A_long time = kFrameTime) {
    HostCall host(session_, time);
    // No output world is given: the walk reads layers and parameters of the composition and draws
    // nothing.
    EffectCall call(&host.in_data(), &host.out_data(), host.params(), nullptr);
    LightingModel model(HostMathsOf(host.in_data()), 1.0, 1.0, 1.0, 0.0, 2.0);
    const bool supplied = GatherHostLights(call, model, time, 30);
    return Gathered{supplied, model};
  }

  // The frame's lighting set-up, as the render builds it.
  std::unique_ptr<LightingModel> SetUpFrame() {
    HostCall host(session_, kFrameTime);
    OwnedWorld output = OwnedWorld::Make(host.input().width(),
                                         host.input().height(),
                                         host::Depth::k8);
    std::unique_ptr<LightingModel> model;
    EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                    output.world());
    call.input = host.input().world();
    SetUpFrameLighting(call, MakeFrameValues(call, PixelDepth::DEPTH_8), model);
    return model;
  }

  host::Session session_;
  Composition composition_;
};

TEST_F(HostLightsTest, CompositionOfTheEffectLayerAloneSuppliesNothing) {
  const Gathered g = Gather();
  EXPECT_FALSE(g.supplied);
  EXPECT_EQ(g.model.offer_count(), 0);
  EXPECT_FALSE(g.model.ambient_seen());

  // ... so the frame falls back to the effect light, exactly as with
  // "Effect Light" chosen.
  const auto fallback = SetUpFrame();
  // The first set-up ran with "AE Lights" still chosen; only this value differs for the second, so
  // equal models show that the fallback is the effect light itself.
  session_.params().SetValue(PARAM_LIGHT_USING, 1);
  const auto own = SetUpFrame();
  ASSERT_EQ(fallback->light_count(), 1);
  ASSERT_EQ(own->light_count(), 1);
  EXPECT_EQ(fallback->ambient_color().red, own->ambient_color().red);
  EXPECT_EQ(fallback->light(0).kind, own->light(0).kind);
  EXPECT_EQ(fallback->light(0).direction.x, own->light(0).direction.x);
  EXPECT_EQ(fallback->light(0).direction.y, own->light(0).direction.y);
  EXPECT_EQ(fallback->light(0).diffuse.red, own->light(0).diffuse.red);
}

TEST_F(HostLightsTest, EachActiveLightBecomesItsKindInLayerOrder) {
  CompositionLayer parallel;
  parallel.light_type = AEGP_LightType_PARALLEL;
  parallel.position = {10, 20, -100};
  parallel.point_of_interest = host::Vec3{10, 20, 0};  // shines along +z
  parallel.color = {1, 1, 0.5, 0.25};
  parallel.intensity_percent = 80;
  composition_.AddLayer(parallel);

  CompositionLayer av;
  av.object_type = AEGP_ObjectType_AV;
  composition_.AddLayer(av);
  CompositionLayer inactive = PointLight(5);
  // Frame 10 is a third of a second in, so a light that starts at 1.0 s is passed over.
  inactive.active_start_seconds = 1.0;
  composition_.AddLayer(inactive);
  CompositionLayer unknown = PointLight(6);
  // A light type the walk does not know is skipped without ending it: the spot light added further
  // on is still gathered.
  unknown.light_type = 7;
  composition_.AddLayer(unknown);
  composition_.AddEmptyIndex();

  CompositionLayer spot;
  spot.light_type = AEGP_LightType_SPOT;
  spot.position = {30, 40, -50};
  spot.point_of_interest = host::Vec3{30, 40, 0};
  spot.cone_angle_degrees = 60;
  spot.cone_feather_percent = 0;  // read as 1
  composition_.AddLayer(spot);

  // A parent scaled to 200 %: only the matrix's x elements are divided back.
  CompositionLayer scaled = PointLight(100);
  scaled.parent_scale_percent = {200, 200, 200};
  composition_.AddLayer(scaled);

  CompositionLayer ambient;
  ambient.light_type = AEGP_LightType_AMBIENT;
  ambient.color = {1, 0.5, 1, 0};
  ambient.intensity_percent = 50;
  composition_.AddLayer(ambient);

  const Gathered g = Gather();
  EXPECT_TRUE(g.supplied);
  // The parallel, spot and scaled point lights are offered. The ambient light goes into the
  // ambient colour and takes neither an offer nor an entry.
  EXPECT_EQ(g.model.offer_count(), 3);
  ASSERT_EQ(g.model.light_count(), 3);

  const LightSource& p = g.model.light(0);
  EXPECT_EQ(p.kind, LIGHT_DISTANT);
  EXPECT_DOUBLE_EQ(p.diffuse.red, 0.8);  // colour times 80 %
  EXPECT_DOUBLE_EQ(p.diffuse.green, 0.4);
  EXPECT_DOUBLE_EQ(p.diffuse.blue, 0.2);
  // Pointing into the composition: back toward the light is toward the viewer.
  EXPECT_NEAR(p.direction.x, 0.0, 1e-12);
  EXPECT_NEAR(p.direction.y, 0.0, 1e-12);
  EXPECT_NEAR(p.direction.z, 1.0, 1e-12);

  const LightSource& s = g.model.light(1);
  EXPECT_EQ(s.kind, LIGHT_SPOT);
  EXPECT_NEAR(s.position.x, 30, 1e-9);
  EXPECT_NEAR(s.position.y, 40, 1e-9);
  EXPECT_NEAR(s.position.z, 50, 1e-9);  // z turned toward the viewer
  const double half_angle = 30 * 0.017453292519943295;
  EXPECT_DOUBLE_EQ(s.cone_outer_cos, std::cos(half_angle));
  // A feather read as 1 % puts the inner cone at 99 % of the half angle, 29.7 of 30 degrees, so
  // the two cosines differ.
  EXPECT_DOUBLE_EQ(s.cone_inner_cos, std::cos(0.99 * half_angle));

  const LightSource& q = g.model.light(2);
  EXPECT_EQ(q.kind, LIGHT_POINT);
  EXPECT_NEAR(q.position.x, 100, 1e-9);
  EXPECT_NEAR(q.position.y, 100, 1e-9);
  EXPECT_NEAR(q.position.z, 400, 1e-9);

  EXPECT_TRUE(g.model.ambient_seen());
  EXPECT_DOUBLE_EQ(g.model.ambient_color().red, 0.25);
  EXPECT_DOUBLE_EQ(g.model.ambient_color().green, 0.5);
  EXPECT_DOUBLE_EQ(g.model.ambient_color().blue, 0.0);
}

TEST_F(HostLightsTest, TwentyFivePointLightsKeepTheNineteenLowestIndices) {
  for (int i = 1; i <= 25; ++i) composition_.AddLayer(PointLight(i));
  const Gathered g = Gather();
  EXPECT_TRUE(g.supplied);
  // Lights past the limit of 19 are still counted as offered; they just take no entry.
  EXPECT_EQ(g.model.offer_count(), 25);
  ASSERT_EQ(g.model.light_count(), 19);
  EXPECT_NEAR(g.model.light(0).position.x, 1, 1e-9);
  EXPECT_NEAR(g.model.light(18).position.x, 19, 1e-9);
}

TEST_F(HostLightsTest, ZeroAndNegativeIntensityLightsStillCount) {
  // Zero intensity is offered but stored nowhere; a negative one is stored, with its diffuse
  // colour negative and its specular held at 0. Both make the walk return true, so neither brings
  // the effect light back.
  const struct {
    double intensity;
    int entries;
    double diffuse, specular;
  } cases[] = {{0, 0, 0, 0}, {-50, 1, -0.5, 0}};
  for (const auto& c : cases) {
    // A new composition for each row keeps the lights of earlier rows from adding to the counts.
    Composition composition;
    composition.AddLayer(PointLight(10, c.intensity));
    session_.SetComposition(&composition, 0);
    const Gathered g = Gather();
    EXPECT_TRUE(g.supplied) << c.intensity;
    EXPECT_FALSE(g.model.ambient_seen());
    EXPECT_EQ(g.model.offer_count(), 1);
    ASSERT_EQ(g.model.light_count(), c.entries);
    if (c.entries == 0) continue;
    EXPECT_DOUBLE_EQ(g.model.light(0).diffuse.red, c.diffuse);
    EXPECT_EQ(g.model.light(0).specular.red, c.specular);
  }
}

TEST_F(HostLightsTest, TimeBeforeZeroIsReadAsZero) {
  CompositionLayer light = PointLight(10);
  light.active_start_seconds = 0.0;
  light.active_end_seconds = 0.01;
  composition_.AddLayer(light);
  // Taken as it stands, -5 would be a sixth of a second before the light starts, and the walk
  // would supply nothing. Read as 0, it falls inside the span from 0 to 0.01 s.
  EXPECT_TRUE(Gather(-5).supplied);
  EXPECT_FALSE(Gather(kFrameTime).supplied);  // active for 0.01 s only
}

TEST_F(HostLightsTest, HostErrorEndsTheWalkKeepingLightsAlreadyOffered) {
  for (int i = 1; i <= 3; ++i) composition_.AddLayer(PointLight(i));
  const std::int64_t before = composition_.SuiteCalls();
  ASSERT_TRUE(Gather().supplied);
  // The calls made by one undisturbed walk over three lights, which bounds the loop below so that
  // each of them fails once.
  const std::int64_t walk = composition_.SuiteCalls() - before;

  // Whichever host call fails, the walk ends with false before the last
  // light is offered; failing the very last call keeps the first two.
  for (std::int64_t nth = 1; nth <= walk; ++nth) {
    composition_.FailCall(nth, PF_Err_INTERNAL_STRUCT_DAMAGED);
    const Gathered g = Gather();
    EXPECT_FALSE(g.supplied) << nth;
    // The third light is never offered, so a failed walk cannot pass for a complete one.
    EXPECT_LE(g.model.offer_count(), 2) << nth;
    if (nth == walk) {
      EXPECT_EQ(g.model.offer_count(), 2);
    }
  }

  // The frame then adds the white ambient light and the effect light to the
  // lights already gathered.
  composition_.FailCall(walk, PF_Err_INTERNAL_STRUCT_DAMAGED);
  const auto model = SetUpFrame();
  // Two gathered point lights plus the effect light.
  EXPECT_EQ(model->light_count(), 3);
  EXPECT_TRUE(model->ambient_seen());
}

TEST_F(HostLightsTest, SuppliedLightsReplaceTheEffectLight) {
  composition_.AddLayer(PointLight(10));
  const auto model = SetUpFrame();
  EXPECT_EQ(model->light_count(), 1);
  EXPECT_EQ(model->light(0).kind, LIGHT_POINT);
  // No ambient layer was added, and a supplied walk does not bring in the white ambient that the
  // fallback adds.
  EXPECT_FALSE(model->ambient_seen());
}

}  // namespace
}  // namespace orbulet
