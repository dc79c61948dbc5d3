// The surface routine shared by the three pixel depths. Each depth supplies a
// traits type (SurfaceDepth, in surface_depth.h) that says how its pixels are
// sampled, read and written:
//
//   using Pixel = PF_Pixel / PF_Pixel16 / PF_PixelFloat;
//   static auto Sampler(const SurfaceContext&);  // the host's area sampler
//   static double ToUnit(channel);     // a channel as 0..1 for the shading
//   static channel ColorOut(double);   // a shaded value back to a channel
//   static channel AlphaOut(double);   // the alpha of the opacity step
//   static channel RimOut(double);     // the alpha after the rim factor
//
// Only included by the per-depth routine files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "module/common/saturating_trunc.h"
#include "module/common/units.h"
#include "sdk/effect_api.h"
#include "module/light/lighting_model.h"
#include "module/surface/field_buffer.h"
#include "module/surface/surface_context.h"

namespace orbulet::surface_detail {

// Keeps the normal finite where the field and its differences all vanish.
inline constexpr double kNormalGuard = 0.00001;
// Keeps the rim factor finite where the field is flat at its zero level.
inline constexpr double kRimGuard = 0.00001;
// The sampling margin follows a quarter of the displacement, but never more
// than 64 working units, so that a steep rim does not blur the whole layer.
inline constexpr double kMarginFactor = 0.25;
inline constexpr double kMaxMargin = 64.0;
// Half a pixel in 16.16 fixed point: the radius of a plain one-pixel sample.
inline constexpr double kHalfPixelFixed = kFixedOne / 2;
// The product of two 16.16 radii back to 16.16 (an exact scaling).
inline constexpr double kFixedProductScale = 1.0 / kFixedOne;

// Position of X in a layer repeated along its axis with every second copy
// mirrored, kept `margin` away from both edges: the result lies in
// [margin, limit - margin] for span = limit - 2 * margin.
inline double MirroredPosition(double value, double span, double margin,
                               double limit) {
  uint32_t q = static_cast<uint32_t>(SaturatingTrunc32(value / span));
  double r = value - static_cast<double>(static_cast<int32_t>(q)) * span;
  if (r < 0.0) {
    r = r + span;
    q = q - 1u;  // q is now the floor; unsigned so INT32_MIN wraps, not traps
  }
  r = r + margin;
  if ((q & 1u) != 0u) r = limit - r;
  return r;
}

// Area of a sampling footprint of two 16.16 radii, held as a 32-bit integer.
inline PF_Fixed FootprintArea(PF_Fixed x_radius, PF_Fixed y_radius) {
  const int64_t area =
      4 * static_cast<int64_t>(SaturatingTrunc32(
              static_cast<double>(x_radius) * static_cast<double>(y_radius) *
              kFixedProductScale));
  return static_cast<PF_Fixed>(std::clamp<int64_t>(area, INT32_MIN, INT32_MAX));
}

// The shading of a pixel the surface covers, given the field there, to its
// left and above it. Kept out of line so that the far more frequent
// uncovered pixel pays for none of its set-up.
template <typename Traits>
[[gnu::noinline]] PF_Err ShadeCoveredPixel(const SurfaceContext& context, A_long x, A_long y,
                                           float fc, float fl, float fu,
                                           typename Traits::Pixel* out);

template <typename Traits>
PF_Err SurfacePixel(void* refcon, A_long x, A_long y,
                    typename Traits::Pixel* out) {
  const SurfaceContext& context = *static_cast<const SurfaceContext*>(refcon);

  // Only the left and upper neighbours are read, so the right and bottom
  // edges need no special case.
  const float* centre = context.field.Row(y) + x;
  const float fc = *centre;
  const float fl = x == 0 ? fc : centre[-1];
  const float fu = y == 0 ? fc : centre[-static_cast<std::ptrdiff_t>(
                                           context.field_stride)];

  // One branch for the three tests: the uncovered pixel is the common case.
  if ((fc < 0.0f) & (fl < 0.0f) & (fu < 0.0f)) {
    out->alpha = 0;
    return PF_Err_NONE;
  }
  return ShadeCoveredPixel<Traits>(context, x, y, fc, fl, fu, out);
}

template <typename Traits>
PF_Err ShadeCoveredPixel(const SurfaceContext& context, A_long x, A_long y, float fc,
                         float fl, float fu, typename Traits::Pixel* out) {
  // The field value itself is the normal's z, so deep inside a blob the
  // normal faces the viewer and at the rim it tilts toward the falling side.
  const double gx = (static_cast<double>(fl) - static_cast<double>(fc)) *
                    context.slope_x;
  const double gy = (static_cast<double>(fu) - static_cast<double>(fc)) *
                    context.slope_y;
  const double c = fc;
  // y before x, then z: the order the stored frames were made with.
  const double length = context.maths.sqrt((gy * gy + gx * gx) + c * c);
  const double k = 1.0 / (length + kNormalGuard);
  const Vector3 normal{k * gx, k * gy, k * c};

  const double dx = context.displacement * normal.x;
  const double dy = context.displacement * normal.y;

  PF_SampPB samp = context.samp;
  double margin_x = 0.0;
  double margin_y = 0.0;
  double span_x = context.max_x;
  double span_y = context.max_y;
  if (context.high_quality) {
    margin_x = std::min(std::fabs(dx) * kMarginFactor, kMaxMargin);
    margin_y = std::min(std::fabs(dy) * kMarginFactor, kMaxMargin);
    samp.x_radius =
        SaturatingTrunc32(margin_x * context.to_fixed_x + kHalfPixelFixed);
    samp.y_radius =
        SaturatingTrunc32(margin_y * context.to_fixed_y + kHalfPixelFixed);
    samp.area = FootprintArea(samp.x_radius, samp.y_radius);
    span_x = context.max_x - 2.0 * margin_x;
    span_y = context.max_y - 2.0 * margin_y;
    // The layer is too small to keep the margin from both edges.
    if (span_x < 1.0 || span_y < 1.0) return PF_Err_NONE;
  }

  const double px = x * context.step_x + context.offset.x;
  const double py = y * context.step_y + context.offset.y;
  const double sample_x =
      MirroredPosition(px + dx, span_x, margin_x, context.max_x);
  const double sample_y =
      MirroredPosition(py + dy, span_y, margin_y, context.max_y);

  // The host writes the input pixel seen through the surface into *out.
  const PF_Err err = Traits::Sampler(context)(
      context.effect_ref, SaturatingTrunc32(sample_x * context.to_fixed_x),
      SaturatingTrunc32(sample_y * context.to_fixed_y), &samp, out);

  const double sampled_alpha = static_cast<double>(out->alpha);
  const ShadeColor surface{Traits::ToUnit(out->alpha), Traits::ToUnit(out->red),
                           Traits::ToUnit(out->green), Traits::ToUnit(out->blue)};
  const ShadeColor lit =
      context.model->ShadeSurfacePoint(surface, normal, px, py);
  out->red = Traits::ColorOut(lit.red);
  out->green = Traits::ColorOut(lit.green);
  out->blue = Traits::ColorOut(lit.blue);

  // With Material Opacity 0 a surface facing the viewer vanishes while its
  // tilted rim stays; with 100 the sampled alpha is kept.
  out->alpha =
      Traits::AlphaOut((1.0 - normal.z * context.opacity_factor) * sampled_alpha);

  // Straddling the zero level: fade by how far the field lies above it, an
  // anti-aliased edge one pixel wide.
  if (fc < 0.0f || fl < 0.0f || fu < 0.0f) {
    const double highest = std::max({fc, fl, fu});
    const double lowest = std::min({fc, fl, fu});
    out->alpha = Traits::RimOut(static_cast<double>(out->alpha) * highest /
                                (highest - lowest + kRimGuard));
  }
  return err;
}

}  // namespace orbulet::surface_detail
