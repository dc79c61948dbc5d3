#include "module/light/lighting_model.h"

#include "module/testing/c_library_maths.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orbulet {
namespace {

// The host's maths callbacks, as a host built on the C library gives them.
class LightingModelTest : public ::testing::Test {
 protected:
  LightingModel Model(double ambient, double diffuse, double specular,
                      double metal, double exponent = 2.0) const {
    return LightingModel(testing::CLibraryMaths(), ambient, diffuse, specular,
                         metal, exponent);
  }

  static LightDescriptor Distant(double r, double g, double b, Vector3 toward) {
    LightDescriptor d{};
    d.kind = LIGHT_DISTANT;
    d.color = {r, g, b};
    d.direction = toward;
    return d;
  }
};

constexpr Vector3 kFacingViewer{0.0, 0.0, 1.0};
constexpr ShadeColor kSurface{0.7, 0.2, 0.5, 0.9};

TEST_F(LightingModelTest, WithoutAnyLightEverythingIsBlackButAlphaPasses) {
  const LightingModel model = Model(1.0, 1.0, 1.0, 0.5);
  const ShadeColor lit = model.ShadeSurfacePoint(kSurface, kFacingViewer, 3, 4);
  EXPECT_EQ(lit.alpha, 0.7);
  EXPECT_EQ(lit.red, 0.0);
  EXPECT_EQ(lit.green, 0.0);
  EXPECT_EQ(lit.blue, 0.0);
}

TEST_F(LightingModelTest, AmbientLightsSumTimesTheAmbientCoefficient) {
  LightingModel white = Model(1.0, 0.8, 0.8, 0.0);
  white.AddAmbientLight({1.0, 1.0, 1.0});
  const ShadeColor lit = white.ShadeSurfacePoint(kSurface, kFacingViewer, 0, 0);
  // A white ambient light at Ambient 100 shows the surface colour unchanged.
  EXPECT_EQ(lit.red, kSurface.red);
  EXPECT_EQ(lit.green, kSurface.green);
  EXPECT_EQ(lit.blue, kSurface.blue);

  LightingModel mixed = Model(0.5, 0.8, 0.8, 0.0);
  mixed.AddAmbientLight({1.0, 0.0, 0.5});
  mixed.AddAmbientLight({0.5, 1.0, -0.5});
  EXPECT_TRUE(mixed.ambient_seen());
  EXPECT_DOUBLE_EQ(mixed.ambient_color().red, 0.75);
  EXPECT_DOUBLE_EQ(mixed.ambient_color().green, 0.5);
  EXPECT_DOUBLE_EQ(mixed.ambient_color().blue, 0.0);
  EXPECT_EQ(mixed.light_count(), 0);
  EXPECT_EQ(mixed.offer_count(), 0);
}

TEST_F(LightingModelTest, OfferCountIncludesColourlessAndOverflowingLights) {
  LightingModel model = Model(0.0, 1.0, 1.0, 0.0);
  model.AddLight(Distant(0.0, 0.0, 0.0, kFacingViewer));  // no entry
  EXPECT_EQ(model.offer_count(), 1);
  EXPECT_EQ(model.light_count(), 0);
  for (int i = 0; i < 20; ++i) {
    model.AddLight(Distant(0.01 * (i + 1), 0.0, 0.0, kFacingViewer));
  }
  EXPECT_EQ(model.offer_count(), 21);
  EXPECT_EQ(model.light_count(), LightingModel::kMaxLights);
  // The table keeps the first 19 coloured ones; the 20th is dropped.
  EXPECT_DOUBLE_EQ(model.light(18).diffuse.red, 0.19);
}

TEST_F(LightingModelTest, AddLightPremultipliesAndOffsetsPositions) {
  LightingModel model = Model(0.3, 0.5, 0.25, 0.0);
  LightDescriptor before{};
  before.kind = LIGHT_POINT;
  before.color.red = 1.0;
  before.position = {10.0, 20.0, 30.0};
  model.AddLight(before);
  model.SetPositionOffset({-4.0, 6.0});

  LightDescriptor spot{};
  spot.kind = LIGHT_SPOT;
  spot.color.red = -2.0;
  spot.color.green = std::numeric_limits<double>::quiet_NaN();
  spot.color.blue = 0.8;
  spot.direction = {0.0, 0.6, 0.8};
  spot.position = {10.0, 20.0, 30.0};
  spot.cone_outer_cos = 0.5;
  spot.cone_inner_cos = 0.7;
  model.AddLight(spot);

  ASSERT_EQ(model.light_count(), 2);
  // The offset acts only on lights added after it.
  EXPECT_EQ(model.light(0).position.x, 10.0);
  EXPECT_EQ(model.light(0).position.y, 20.0);

  const LightSource& s = model.light(1);
  EXPECT_EQ(s.kind, LIGHT_SPOT);
  EXPECT_EQ(s.position.x, 6.0);
  EXPECT_EQ(s.position.y, 26.0);
  EXPECT_EQ(s.position.z, 30.0);
  EXPECT_EQ(s.direction.y, 0.6);
  EXPECT_EQ(s.cone_outer_cos, 0.5);
  EXPECT_EQ(s.cone_inner_cos, 0.7);
  // Diffuse keeps the sign; specular never goes below 0, NaN included.
  EXPECT_EQ(s.diffuse.red, -1.0);
  EXPECT_TRUE(std::isnan(s.diffuse.green));
  EXPECT_EQ(s.diffuse.blue, 0.4);
  EXPECT_EQ(s.specular.red, 0.0);
  EXPECT_EQ(s.specular.green, 0.0);
  EXPECT_EQ(s.specular.blue, 0.2);
}

TEST_F(LightingModelTest, SpecularExponentHasAFloorOfOneHalf) {
  const struct {
    double given, stored;
  } cases[] = {{0.3, 0.5}, {0.5, 0.5}, {-4.0, 0.5}, {0.51, 0.51}, {40.0, 40.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Model(0, 0, 0, 0, c.given).specular_exponent(), c.stored)
        << c.given;
  }
  EXPECT_TRUE(std::isnan(
      Model(0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN())
          .specular_exponent()));

  // The exponent shapes the highlight: light from (0.6, 0, 0.8) seen along a
  // normal facing the viewer has h = 0.8.
  LightingModel model = Model(0.0, 0.0, 1.0, 0.0, 0.3);
  model.AddLight(Distant(1.0, 1.0, 1.0, {0.6, 0.0, 0.8}));
  const ShadeColor lit = model.ShadeSurfacePoint(kSurface, kFacingViewer, 0, 0);
  EXPECT_DOUBLE_EQ(lit.red, std::pow(0.8, 0.5));
}

TEST_F(LightingModelTest, MetalTintsTheHighlightWithTheSurface) {
  // Light straight from the viewer onto a surface facing it: w = h = 1, so
  // the full diffuse and the full highlight.
  const struct {
    double metal;
    double highlight_red, highlight_green, highlight_blue;
  } cases[] = {{0.0, 1.0, 1.0, 1.0},
               {1.0, kSurface.red, kSurface.green, kSurface.blue},
               {0.5, 0.6, 0.75, 0.95}};
  for (const auto& c : cases) {
    LightingModel model = Model(0.0, 0.5, 1.0, c.metal, 40.0);
    model.AddLight(Distant(1.0, 1.0, 1.0, kFacingViewer));
    const ShadeColor lit =
        model.ShadeSurfacePoint(kSurface, kFacingViewer, 0, 0);
    EXPECT_DOUBLE_EQ(lit.red, c.highlight_red + kSurface.red * 0.5) << c.metal;
    EXPECT_DOUBLE_EQ(lit.green, c.highlight_green + kSurface.green * 0.5);
    EXPECT_DOUBLE_EQ(lit.blue, c.highlight_blue + kSurface.blue * 0.5);
  }
}

TEST_F(LightingModelTest, NegativeLightDarkensWithoutHighlight) {
  LightingModel model = Model(1.0, 1.0, 1.0, 0.0);
  model.AddAmbientLight({1.0, 1.0, 1.0});
  model.AddLight(Distant(-0.5, -0.5, -0.5, kFacingViewer));
  const ShadeColor lit = model.ShadeSurfacePoint(kSurface, kFacingViewer, 0, 0);
  EXPECT_DOUBLE_EQ(lit.red, kSurface.red * 0.5);
  EXPECT_DOUBLE_EQ(lit.blue, kSurface.blue * 0.5);
}

TEST_F(LightingModelTest, LightBehindThePlaneGivesNoDiffuse) {
  LightingModel model = Model(0.0, 1.0, 0.0, 0.0);
  model.AddLight(Distant(1.0, 1.0, 1.0, {0.0, 0.8, -0.6}));
  const ShadeColor lit = model.ShadeSurfacePoint(kSurface, kFacingViewer, 0, 0);
  EXPECT_EQ(lit.red, 0.0);
}

TEST_F(LightingModelTest, PointLightShinesFromItsPositionWithoutFallOff) {
  // A point light in the layer plane, 10 units right of the shaded point:
  // a normal facing the viewer gets nothing, one facing right gets it all.
  for (const double distance : {10.0, 1000.0}) {
    LightingModel model = Model(0.0, 1.0, 1.0, 0.0);
    LightDescriptor d{};
    d.kind = LIGHT_POINT;
    d.color = {1.0, 1.0, 1.0};
    d.position = {5.0 + distance, 7.0, 0.0};
    model.AddLight(d);
    EXPECT_EQ(model.ShadeSurfacePoint(kSurface, kFacingViewer, 5, 7).red, 0.0);
    const ShadeColor right =
        model.ShadeSurfacePoint(kSurface, {1.0, 0.0, 0.0}, 5, 7);
    EXPECT_NEAR(right.red, kSurface.red, 1e-6) << distance;
    EXPECT_EQ(model.ShadeSurfacePoint(kSurface, {-1.0, 0.0, 0.0}, 5, 7).red,
              0.0);
    // A light exactly at the shaded point contributes nothing.
    EXPECT_EQ(model.ShadeSurfacePoint(kSurface, {1.0, 0.0, 0.0}, 5 + distance,
                                      7)
                  .red,
              0.0);
  }
}

TEST_F(LightingModelTest, SpotConeFadesWithASmoothStep) {
  // A spot 10 units straight above the shaded point, aimed back along z:
  // the cone term a and the Lambert and Phong terms all equal L.z.
  const double a = 10.0 / (10.0 + 0.00001);
  const struct {
    double outer, inner, factor;
  } cases[] = {
      {a + 0.01, a + 0.02, 0.0},   // outside the cone: nothing, no highlight
      {a - 0.1, a + 0.1, 0.5},     // halfway: the smooth step gives 1/2
      {a - 0.4, a + 0.1, 0.896},   // u = 0.8
      {a - 0.2, a, 1.0},           // at the inner cone: full light
  };
  for (const auto& c : cases) {
    LightingModel model = Model(0.0, 0.5, 0.25, 0.0, 2.0);
    LightDescriptor d{};
    d.kind = LIGHT_SPOT;
    d.color = {1.0, 1.0, 1.0};
    d.position = {3.0, 4.0, 10.0};
    d.direction = {0.0, 0.0, 1.0};
    d.cone_outer_cos = c.outer;
    d.cone_inner_cos = c.inner;
    model.AddLight(d);
    const ShadeColor lit =
        model.ShadeSurfacePoint({1.0, 1.0, 1.0, 1.0}, kFacingViewer, 3, 4);
    const double expected = (a * c.factor) * 0.5 + (a * a * c.factor) * 0.25;
    EXPECT_NEAR(lit.red, expected, 1e-12) << c.outer << " " << c.inner;
  }
}

}  // namespace
}  // namespace orbulet
