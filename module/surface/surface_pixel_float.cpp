// The surface routine at 32-bit float per channel; the depth's traits are in
// surface_depth.h.
#include "module/surface/surface_depth.h"
#include "module/surface/surface_pixel.h"
#include "module/surface/surface_pixel_routine.h"

namespace orbulet {

PF_Err SurfacePixelFloat(void* refcon, A_long x, A_long y, PF_PixelFloat* /*in*/,
                        PF_PixelFloat* out) {
  using Traits = SurfaceDepth<PixelDepth::DEPTH_FLOAT>;
  return surface_detail::SurfacePixel<Traits>(refcon, x, y, out);
}

}  // namespace orbulet
