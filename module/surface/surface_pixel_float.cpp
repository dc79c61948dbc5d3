// The surface routine at 32-bit float per channel (1.0 is full). Colours go
// out unclamped, so over-bright highlights survive; alpha stays in [0, 1].
#include "surface/surface_pixel.h"
#include "surface/surface_pixel_routine.h"

namespace orbulet {

namespace {

struct PixelFloatTraits {
  using Pixel = PF_PixelFloat;

  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample_float;
  }
  static double ToUnit(float channel) { return channel; }
  static float ColorOut(double value) { return static_cast<float>(value); }
  static float AlphaOut(double alpha) {
    if (alpha <= 0.0) return 0.0f;
    if (alpha >= 1.0) return 1.0f;
    return static_cast<float>(alpha);
  }
  static float RimOut(double alpha) { return static_cast<float>(alpha); }
};

}  // namespace

PF_Err SurfacePixelFloat(void* refcon, A_long x, A_long y,
                         PF_PixelFloat* /*in*/, PF_PixelFloat* out) {
  return surface_detail::SurfacePixel<PixelFloatTraits>(refcon, x, y, out);
}

}  // namespace orbulet
