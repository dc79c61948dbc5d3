// The surface routine at 8 bits per channel (channels 0 to 255).
#include "surface/surface_pixel.h"
#include "surface/surface_pixel_routine.h"

#include "common/units.h"

namespace orbulet {

namespace {

struct Pixel8Traits {
  using Pixel = PF_Pixel;

  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample8;
  }
  static double ToUnit(A_u_char channel) { return channel * kPerChannel8; }
  static A_u_char ColorOut(double value) {
    return surface_detail::ClampedChannel<A_u_char, PF_MAX_CHAN8>(
        value * PF_MAX_CHAN8);
  }
  static A_u_char AlphaOut(double alpha) {
    return surface_detail::ClampedChannel<A_u_char, PF_MAX_CHAN8>(alpha);
  }
  static A_u_char RimOut(double alpha) {
    return static_cast<A_u_char>(SaturatingTrunc32(alpha));
  }
};

}  // namespace

PF_Err SurfacePixel8(void* refcon, A_long x, A_long y, PF_Pixel* /*in*/,
                     PF_Pixel* out) {
  return surface_detail::SurfacePixel<Pixel8Traits>(refcon, x, y, out);
}

}  // namespace orbulet
