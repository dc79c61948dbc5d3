#include "module/surface/surface_pixel.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "module/surface/surface_context.h"
#include "module/surface/surface_pixel_routine.h"
#include "module/testing/c_library_maths.h"

namespace orbulet {
namespace {

// What the fake area sampler saw, and the pixel it hands back.
struct SamplerProbe {
  int calls = 0;
  PF_Fixed x = 0, y = 0;
  PF_SampPB samp{};
  PF_Err result = PF_Err_NONE;
  PF_Pixel pixel8{200, 40, 80, 120};
  PF_Pixel16 pixel16{32768, 1000, 2000, 3000};
  PF_PixelFloat pixel_float{1.0f, 0.25f, 0.5f, 0.75f};
};

template <typename Pixel>
PF_Err FakeSample(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* samp,
                  Pixel* dst) {
  SamplerProbe& probe = *reinterpret_cast<SamplerProbe*>(ref);
  ++probe.calls;
  probe.x = x;
  probe.y = y;
  probe.samp = *samp;
  if constexpr (std::is_same_v<Pixel, PF_Pixel>) *dst = probe.pixel8;
  if constexpr (std::is_same_v<Pixel, PF_Pixel16>) *dst = probe.pixel16;
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) *dst = probe.pixel_float;
  return probe.result;
}

PF_Err Shade(SurfaceContext& c, A_long x, A_long y, PF_Pixel* out) {
  return SurfacePixel8(&c, x, y, nullptr, out);
}
PF_Err Shade(SurfaceContext& c, A_long x, A_long y, PF_Pixel16* out) {
  return SurfacePixel16(&c, x, y, nullptr, out);
}
PF_Err Shade(SurfaceContext& c, A_long x, A_long y, PF_PixelFloat* out) {
  return SurfacePixelFloat(&c, x, y, nullptr, out);
}

// A 4 x 3 field whose rows are padded, so that reading through rowbytes and
// field_stride is what finds the row above. Shading is a white ambient light
// at Ambient `ambient`, so the lit colour is the sampled colour times it.
class SurfacePixelTest : public ::testing::Test {
 protected:
  static constexpr A_long kWidth = 4, kHeight = 3, kStride = 7;

  SurfacePixelTest() : cells_(kStride * kHeight, -0.2f) {
    field_world_.data = cells_.data();
    field_world_.rowbytes = kStride * 4;
    field_world_.width = kWidth;
    field_world_.height = kHeight;

    SetAmbient(1.0);
    context_.opacity_factor = 0.0;
    context_.displacement = 0.0;
    context_.field = FieldBuffer::Over(field_world_);
    context_.field_stride = kStride;
    context_.max_x = 99.0;
    context_.max_y = 99.0;
    context_.step_x = 1.0;
    context_.step_y = 1.0;
    context_.to_fixed_x = 65536.0;
    context_.to_fixed_y = 65536.0;
    context_.slope_x = 4.0;
    context_.slope_y = 4.0;
    context_.effect_ref = reinterpret_cast<PF_ProgPtr>(&probe_);
    context_.samp.src = &source_;
    context_.maths = testing::CLibraryMaths();
    context_.area_sample8 = FakeSample<PF_Pixel>;
    context_.area_sample16 = FakeSample<PF_Pixel16>;
    context_.area_sample_float = FakeSample<PF_PixelFloat>;
  }

  void SetAmbient(double ambient) {
    context_.model = std::make_unique<LightingModel>(
        testing::CLibraryMaths(), ambient, 0.0, 0.0, 0.0, 2.0);
    context_.model->AddAmbientLight({1.0, 1.0, 1.0});
  }
  float& Field(A_long x, A_long y) { return cells_[y * kStride + x]; }

  std::vector<float> cells_;
  PF_EffectWorld field_world_{};
  PF_EffectWorld source_{};
  SamplerProbe probe_;
  SurfaceContext context_;
};

TEST_F(SurfacePixelTest, OutsideEveryBlobOnlyClearsAlpha) {
  PF_Pixel p8{77, 1, 2, 3};
  PF_Pixel16 p16{77, 1, 2, 3};
  PF_PixelFloat pf{0.5f, 0.1f, 0.2f, 0.3f};
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      p8.alpha = p16.alpha = 77;
      pf.alpha = 0.5f;
      EXPECT_EQ(Shade(context_, x, y, &p8), PF_Err_NONE);
      EXPECT_EQ(Shade(context_, x, y, &p16), PF_Err_NONE);
      EXPECT_EQ(Shade(context_, x, y, &pf), PF_Err_NONE);
      EXPECT_EQ(p8.alpha, 0);
      EXPECT_EQ(p16.alpha, 0);
      EXPECT_EQ(pf.alpha, 0.0f);
    }
  }
  EXPECT_EQ(probe_.calls, 0);
  EXPECT_EQ(p8.red, 1);
  EXPECT_EQ(p16.green, 2);
  EXPECT_EQ(pf.blue, 0.3f);
}

TEST_F(SurfacePixelTest, FirstPixelUsesItsOwnValueForBothNeighbours) {
  Field(0, 0) = 0.5f;
  context_.offset = {3.25, 2.5};
  context_.opacity_factor = 0.5;
  context_.displacement = 100.0;  // no effect: the normal faces the viewer
  PF_Pixel out{};
  EXPECT_EQ(Shade(context_, 0, 0, &out), PF_Err_NONE);
  EXPECT_EQ(probe_.calls, 1);
  EXPECT_EQ(probe_.x, 212992);  // 3.25 in 16.16
  EXPECT_EQ(probe_.y, 163840);  // 2.5
  EXPECT_EQ(probe_.samp.src, &source_);
  // N.z = 0.5 / 0.50001; (1 - N.z * 0.5) * 200, no rim factor.
  EXPECT_EQ(out.alpha, 100);
}

TEST_F(SurfacePixelTest, RimFadesByTheFieldAboveZero) {
  // fc = 0.1, fl = -0.1, fu = 0.3: alpha x 0.3 / 0.40001.
  Field(1, 1) = 0.1f;
  Field(0, 1) = -0.1f;
  Field(1, 0) = 0.3f;
  PF_Pixel p8{};
  PF_Pixel16 p16{};
  PF_PixelFloat pf{};
  Shade(context_, 1, 1, &p8);
  Shade(context_, 1, 1, &p16);
  Shade(context_, 1, 1, &pf);
  EXPECT_EQ(p8.alpha, 149);     // 200 * 0.749981...
  EXPECT_EQ(p16.alpha, 24575);  // 32768 * 0.749981...
  EXPECT_NEAR(pf.alpha, 0.3 / 0.40001, 1e-6);

  // Inside with both neighbours inside: the full alpha of the opacity step.
  Field(0, 1) = 0.2f;
  Shade(context_, 1, 1, &p8);
  EXPECT_EQ(p8.alpha, 200);
}

TEST_F(SurfacePixelTest, MaterialOpacityMakesAFlatInteriorTransparent) {
  Field(1, 1) = Field(0, 1) = Field(1, 0) = 0.1f;
  probe_.pixel8.alpha = 255;
  const struct {
    double opacity_factor;
    A_u_char alpha;
  } cases[] = {{1.0, 0}, {0.0, 255}, {0.5, 127}};
  for (const auto& c : cases) {
    context_.opacity_factor = c.opacity_factor;
    PF_Pixel out{};
    Shade(context_, 1, 1, &out);
    EXPECT_EQ(out.alpha, c.alpha) << c.opacity_factor;
  }
}

TEST_F(SurfacePixelTest, SamplesAtTheMirroredPosition) {
  // A flat interior has no displacement, so the sample lies at the pixel's
  // working position, mirrored into [0, max_x].
  Field(1, 1) = Field(0, 1) = Field(1, 0) = 0.1f;
  const struct {
    double offset_x;
    PF_Fixed fixed_x;
  } cases[] = {{99.5, 6389760}, {-1.5, 32768}, {249.0, 3407872}};
  for (const auto& c : cases) {
    context_.offset.x = c.offset_x;  // x = 1 adds one working unit
    PF_Pixel out{};
    Shade(context_, 1, 1, &out);
    EXPECT_EQ(probe_.x, c.fixed_x) << c.offset_x;
    EXPECT_EQ(probe_.y, 65536);
  }
}

TEST(MirroredPositionTest, RepeatsTheLayerWithEverySecondCopyMirrored) {
  const struct {
    double value, span, margin, limit, position;
  } cases[] = {
      {100.5, 99.0, 0.0, 99.0, 97.5},  // q = 1
      {-0.5, 99.0, 0.0, 99.0, 0.5},    // q = -1 is odd
      {250.0, 99.0, 0.0, 99.0, 52.0},  // q = 2
      {10.0, 99.0, 0.0, 99.0, 10.0},
      {-100.0, 99.0, 0.0, 99.0, 98.0},  // q = -2 is even
      {5.0, 79.0, 10.0, 99.0, 15.0},    // margin keeps it from the edge
      {84.0, 79.0, 10.0, 99.0, 84.0},   // q = 1: 99 - (5 + 10)
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(
        surface_detail::MirroredPosition(c.value, c.span, c.margin, c.limit),
        c.position)
        << c.value;
  }
}

TEST_F(SurfacePixelTest, OneColumnLayerStillSamples) {
  // max_x 0 makes the span 0 and the repeat count infinite; the position
  // must stay a defined number (the sanitizer build checks the conversion).
  Field(1, 1) = Field(0, 1) = Field(1, 0) = 0.1f;
  context_.max_x = 0.0;
  PF_Pixel out{};
  EXPECT_EQ(Shade(context_, 1, 1, &out), PF_Err_NONE);
  EXPECT_EQ(probe_.calls, 1);
  EXPECT_EQ(out.alpha, 200);
}

TEST_F(SurfacePixelTest, HighQualityMarginIsCappedAt64) {
  // fl - fc = 1 with slope 4 tilts the normal almost fully toward +x, so a
  // displacement of 2000 moves the sample ~2000 units: margin 500, capped.
  Field(1, 0) = 0.1f;
  Field(0, 0) = 1.1f;
  context_.high_quality = true;
  context_.displacement = 2000.0;
  const struct {
    double max_x, max_y;
    bool written;
  } cases[] = {{200.0, 99.0, true},    // span 200 - 128 = 72
               {128.5, 99.0, false},   // span 0.5 < 1
               {200.0, 0.5, false}};   // no margin in y, but span 0.5 < 1
  for (const auto& c : cases) {
    context_.max_x = c.max_x;
    context_.max_y = c.max_y;
    probe_.calls = 0;
    PF_Pixel out{9, 9, 9, 9};
    EXPECT_EQ(Shade(context_, 1, 0, &out), PF_Err_NONE);
    EXPECT_EQ(probe_.calls, c.written ? 1 : 0) << c.max_x;
    if (!c.written) {
      EXPECT_EQ(out.alpha, 9);
      EXPECT_EQ(out.red, 9);
      continue;
    }
    EXPECT_EQ(probe_.samp.x_radius, 64 * 65536 + 32768);
    EXPECT_EQ(probe_.samp.y_radius, 32768);  // no displacement in y
    EXPECT_EQ(probe_.samp.area, 4 * ((64 * 65536 + 32768) / 2));
    // The margin also keeps the position 64 units from either edge.
    EXPECT_GE(probe_.x, 64 * 65536);
    EXPECT_LE(probe_.x, static_cast<PF_Fixed>((c.max_x - 64) * 65536));
  }
}

TEST_F(SurfacePixelTest, WithoutHighQualityTheRecordPassesUnchanged) {
  Field(1, 0) = 0.1f;
  Field(0, 0) = 1.1f;
  context_.displacement = 2000.0;
  context_.samp.x_radius = 7;
  context_.samp.y_radius = 8;
  context_.samp.area = 9;
  PF_Pixel out{};
  Shade(context_, 1, 0, &out);
  EXPECT_EQ(probe_.samp.x_radius, 7);
  EXPECT_EQ(probe_.samp.y_radius, 8);
  EXPECT_EQ(probe_.samp.area, 9);
}

TEST_F(SurfacePixelTest, ColourIsClampedAtIntegerDepthsOnly) {
  Field(1, 1) = Field(0, 1) = Field(1, 0) = 0.1f;
  probe_.pixel8 = {200, 200, 80, 120};
  probe_.pixel_float = {1.5f, 0.8f, 0.0f, 0.5f};
  SetAmbient(2.0);  // lit = 2 x sampled
  PF_Pixel p8{};
  PF_Pixel16 p16{};
  PF_PixelFloat pf{};
  Shade(context_, 1, 1, &p8);
  Shade(context_, 1, 1, &p16);
  Shade(context_, 1, 1, &pf);
  EXPECT_EQ(p8.red, 255);     // 2 x 200 / 255 above 1
  EXPECT_EQ(p8.green, 160);
  EXPECT_EQ(p8.blue, 240);
  EXPECT_EQ(p16.red, 2000);   // 2 x 1000
  EXPECT_EQ(pf.red, 1.6f);    // unclamped
  EXPECT_EQ(pf.alpha, 1.0f);  // alpha 1.5 clamped to 1

  SetAmbient(-1.0);
  probe_.pixel_float.alpha = -0.5f;
  Shade(context_, 1, 1, &p8);
  Shade(context_, 1, 1, &p16);
  Shade(context_, 1, 1, &pf);
  EXPECT_EQ(p8.red, 0);
  EXPECT_EQ(p16.blue, 0);
  EXPECT_EQ(pf.red, -0.8f);
  EXPECT_EQ(pf.alpha, 0.0f);
}

TEST_F(SurfacePixelTest, SamplerErrorIsReturnedAfterThePixelIsWritten) {
  Field(1, 1) = Field(0, 1) = Field(1, 0) = 0.1f;
  probe_.result = PF_Err_INTERNAL_STRUCT_DAMAGED;
  PF_Pixel out{};
  EXPECT_EQ(Shade(context_, 1, 1, &out), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(out.alpha, 200);
}

}  // namespace
}  // namespace orbulet
