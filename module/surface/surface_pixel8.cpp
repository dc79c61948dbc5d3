// The surface routine at 8 bits per channel; the depth's traits are in
// surface_depth.h.
#include "module/surface/surface_depth.h"
#include "module/surface/surface_pixel.h"
#include "module/surface/surface_pixel_routine.h"

namespace orbulet {

PF_Err SurfacePixel8(void* refcon, A_long x, A_long y, PF_Pixel* /*in*/,
                    PF_Pixel* out) {
  using Traits = SurfaceDepth<PixelDepth::DEPTH_8>;
  return surface_detail::SurfacePixel<Traits>(refcon, x, y, out);
}

}  // namespace orbulet
