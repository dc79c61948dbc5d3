/*
 * Checks the lighting model that SetUpFrameLighting builds from the effect's own parameters:
 * material values, then the light's direction, position and colour. A test sets parameters on the
 * fixture's session, BuildModel runs the set-up inside one host call, and the test inspects the
 * returned model or the recorded calls. Parameter values stay in the session between builds, so a
 * test that loops over cases sets again whatever its rows change.
 */
#include "module/light/frame_lighting.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "module/common/frame_values.h"
#include "module/common/param_index.h"
#include "module/effect/main_entry.h"
#include "host/core/session/host.h"
#include "tests/module_on_host/pixel_depth_of.h"

namespace orbulet {
namespace {

using host::Depth;
using host::HostCall;
using host::OwnedWorld;
using host::RenderSettings;

constexpr A_long kFrameTime = 10;  // frame 10 at 30 frames per second

class EffectLightTest : public ::testing::Test {
 protected:
  // Recording is switched on before anything is built, since the parameter-order test reads the
  // log. ParamsSetup comes before the first Set, so that the index names a parameter already
  // registered.
  EffectLightTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.ParamsSetup();
    Set(PARAM_LIGHT_USING, 1);  // "Effect Light"
  }

  void Set(ParamIndex index, double value) {
    session_.params().SetValue(index, value);
  }

  // The frame's lighting model as SetUpFrameLighting builds it. The output
  // world starts at `origin` (in the render's pixels).
  std::unique_ptr<LightingModel> BuildModel(const RenderSettings& settings = {},
                                            A_long origin_x = 0,
                                            A_long origin_y = 0) {
    HostCall host(session_, kFrameTime, settings);
    OwnedWorld output = OwnedWorld::Make(host.input().width(),
                                         host.input().height(), settings.depth);
    output.SetOrigin(origin_x, origin_y);
    // Declared outside the block so that the model outlives the call and the frame values it was
    // built from. The log is copied once both are gone.
    std::unique_ptr<LightingModel> model;
    {
      EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                      output.world());
      call.input = host.input().world();
      const FrameValues frame =
          MakeFrameValues(call, testing::PixelDepthOf(settings.depth));
      SetUpFrameLighting(call, frame, model);
    }
    log_ = host.log();
    return model;
  }

  host::Session session_;
  host::CallRecords log_;
};

TEST_F(EffectLightTest, ReadsShadingThenLightParametersAtTheFrameTime) {
  BuildModel();
  // The order counts as well as the set: the loop compares entry by entry, shading values first,
  // then the choice of light and the light's own values.
  const std::vector<ParamIndex> expected = {
      PARAM_AMBIENT,         PARAM_DIFFUSE,         PARAM_SPECULAR,
      PARAM_ROUGHNESS,       PARAM_METAL,           PARAM_LIGHT_USING,
      PARAM_LIGHT_TYPE,      PARAM_LIGHT_HEIGHT,    PARAM_LIGHT_DIRECTION,
      PARAM_LIGHT_POSITION,  PARAM_LIGHT_INTENSITY, PARAM_LIGHT_COLOR};
  const host::CallRecords checkouts =
      host::Filter(log_, host::CallKind::kCheckoutParam);
  ASSERT_EQ(checkouts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(checkouts[i].index, expected[i]) << i;
    EXPECT_EQ(checkouts[i].time, kFrameTime);
    EXPECT_EQ(checkouts[i].time_step, 1);
    EXPECT_EQ(checkouts[i].time_scale, 30u);
  }
}

TEST_F(EffectLightTest, MaterialAndWhiteAmbientComeFromTheShadingParameters) {
  Set(PARAM_ROUGHNESS, 0.03125);  // exact in 16.16
  Set(PARAM_AMBIENT, 40);
  Set(PARAM_DIFFUSE, 50);
  Set(PARAM_LIGHT_INTENSITY, 0);
  const auto model = BuildModel();
  // The exponent is the reciprocal of the roughness: 1 / 0.03125 = 32. Roughness is stored as 2048
  // / 65536 without loss, so an exact comparison holds.
  EXPECT_EQ(model->specular_exponent(), 32.0);
  EXPECT_TRUE(model->ambient_seen());
  EXPECT_DOUBLE_EQ(model->ambient_color().red, 0.4);
  EXPECT_DOUBLE_EQ(model->ambient_color().blue, 0.4);
  // A zero-intensity light is offered but takes no entry.
  EXPECT_EQ(model->offer_count(), 1);
  EXPECT_EQ(model->light_count(), 0);
}

TEST_F(EffectLightTest, DirectionFollowsCompassAngleAndHeight) {
  const double r = std::sqrt(0.5);
  const struct {
    // Height acts as an elevation, 100 % being 90 degrees; the angle runs clockwise from up, and y
    // points down. For -45 and -50 the elevation is -45 degrees, so z = -0.7071 and the length
    // left in the layer plane is 0.7071. That gives x = 0.7071 * sin(-45) = -0.5 and y = -0.7071 *
    // cos(-45) = -0.5.
    double direction, height;
    Vector3 expected;
  } cases[] = {
      {90, 0, {1, 0, 0}},       // to the right
      {0, 0, {0, -1, 0}},       // above the layer
      {180, 0, {0, 1, 0}},      // below it
      {-45, -50, {-0.5, -0.5, -r}},  // upper left, behind the layer
      {37, 100, {0, 0, 1}},     // straight in front
  };
  for (const auto& c : cases) {
    Set(PARAM_LIGHT_TYPE, 1);  // "Distant Light"
    Set(PARAM_LIGHT_DIRECTION, c.direction);
    Set(PARAM_LIGHT_HEIGHT, c.height);
    const auto model = BuildModel();
    ASSERT_EQ(model->light_count(), 1);
    const LightSource& light = model->light(0);
    EXPECT_EQ(light.kind, LIGHT_DISTANT);
    EXPECT_NEAR(light.direction.x, c.expected.x, 1e-12) << c.direction;
    EXPECT_NEAR(light.direction.y, c.expected.y, 1e-12) << c.direction;
    EXPECT_NEAR(light.direction.z, c.expected.z, 1e-12) << c.direction;
  }
  // Height 100 % is exactly the viewer's direction, whatever the angle.
  EXPECT_EQ(BuildModel()->light(0).direction.z, 1.0);
}

TEST_F(EffectLightTest, PointLightPositionIsInWorkingUnitsFromTheBuffer) {
  // The default layer is 320 x 240 at full resolution, so a light at height
  // 100 % stands (320 + 240) / 2 in front of it.
  const struct {
    A_long downsample;
    // The origin is subtracted before scaling back to full resolution: with downsample 2 and
    // origin (-8, 4), the sampled (50, 30) becomes (58, 26), and times 2 gives (116, 52). The
    // light's z depends on neither.
    A_long origin_x, origin_y;  // output origin in the render's pixels
    double height;
    Vector3 expected;
  } cases[] = {
      {1, 0, 0, 100, {100, 60, 280}},
      {2, 0, 0, 100, {100, 60, 280}},  // sampler gives (50, 30), times 2
      {2, -8, 4, 100, {116, 52, 280}},
      {1, 0, 0, 0, {100, 60, 0}},  // in the layer plane
  };
  for (const auto& c : cases) {
    Set(PARAM_LIGHT_TYPE, 2);  // "Point Light"
    Set(PARAM_LIGHT_HEIGHT, c.height);
    session_.params().SetPoint(PARAM_LIGHT_POSITION, 100, 60);
    RenderSettings settings;
    settings.downsample_x = settings.downsample_y = {1, static_cast<A_u_long>(c.downsample)};
    const auto model = BuildModel(settings, c.origin_x, c.origin_y);
    ASSERT_EQ(model->light_count(), 1);
    const LightSource& light = model->light(0);
    EXPECT_EQ(light.kind, LIGHT_POINT);
    EXPECT_DOUBLE_EQ(light.position.x, c.expected.x) << c.downsample;
    EXPECT_DOUBLE_EQ(light.position.y, c.expected.y) << c.downsample;
    EXPECT_DOUBLE_EQ(light.position.z, c.expected.z) << c.downsample;
  }
}

TEST_F(EffectLightTest, LightColourIsReadAtTheRenderDepth) {
  // 0.61 is 155.55 in 8 bits (stored as 156) and 19988.48 in 16 bits.
  session_.params().SetColorFloat(PARAM_LIGHT_COLOR, {1.0f, 0.61f, 1.0f, 0.0f});
  Set(PARAM_LIGHT_INTENSITY, 50);
  Set(PARAM_DIFFUSE, 100);
  const struct {
    Depth depth;
    // The stored colour over its depth's full scale, times the intensity of 0.5: 156 / 255 * 0.5
    // is about 0.3059, 19988 / 32768 * 0.5 about 0.30499, and float gives 0.305. These small gaps
    // show at which depth the colour was read.
    double red;
  } cases[] = {
      {Depth::k8, 156 * (0.5 * 0.00392156862745098)},
      {Depth::k16, 19988 * (0.5 * 0.000030517578125)},
      {Depth::kFloat, static_cast<double>(0.61f) * 0.5},
  };
  for (const auto& c : cases) {
    RenderSettings settings;
    settings.depth = c.depth;
    const auto model = BuildModel(settings);
    ASSERT_EQ(model->light_count(), 1);
    EXPECT_DOUBLE_EQ(model->light(0).diffuse.red, c.red);
    // The colour lists alpha first, so green is the third value, 1.0, and is halved by the
    // intensity alone.
    EXPECT_DOUBLE_EQ(model->light(0).diffuse.green, 0.5);
    EXPECT_EQ(model->light(0).diffuse.blue, 0.0);
  }
}

}  // namespace
}  // namespace orbulet
