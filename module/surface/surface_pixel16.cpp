// The surface routine at 16 bits per channel (channels 0 to 32768).
#include "surface/surface_pixel.h"
#include "surface/surface_pixel_routine.h"

#include "common/units.h"

namespace orbulet {

namespace {

struct Pixel16Traits {
  using Pixel = PF_Pixel16;

  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample16;
  }
  static double ToUnit(A_u_short channel) { return channel * kPerChannel16; }
  static A_u_short ColorOut(double value) {
    return surface_detail::ClampedChannel<A_u_short, PF_MAX_CHAN16>(
        value * PF_MAX_CHAN16);
  }
  static A_u_short AlphaOut(double alpha) {
    return surface_detail::ClampedChannel<A_u_short, PF_MAX_CHAN16>(alpha);
  }
  static A_u_short RimOut(double alpha) {
    return static_cast<A_u_short>(SaturatingTrunc32(alpha));
  }
};

}  // namespace

PF_Err SurfacePixel16(void* refcon, A_long x, A_long y, PF_Pixel16* /*in*/,
                      PF_Pixel16* out) {
  return surface_detail::SurfacePixel<Pixel16Traits>(refcon, x, y, out);
}

}  // namespace orbulet
