// The surface routine at 16 bits per channel; the depth's traits are in
// surface_depth.h.
#include "module/surface/surface_depth.h"
#include "module/surface/surface_pixel.h"
#include "module/surface/surface_pixel_routine.h"

namespace orbulet {

PF_Err SurfacePixel16(void* refcon, A_long x, A_long y, PF_Pixel16* /*in*/,
                     PF_Pixel16* out) {
  using Traits = SurfaceDepth<PixelDepth::DEPTH_16>;
  return surface_detail::SurfacePixel<Traits>(refcon, x, y, out);
}

}  // namespace orbulet
