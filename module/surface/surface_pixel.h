// The per-pixel surface routines, in the host's pixel-callback form; refcon
// is the SurfaceContext. The input pixel is never read; the output pixel is
// written and also serves as the destination of the sampling call.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

PF_Err SurfacePixel8(void* refcon, A_long x, A_long y, PF_Pixel* in,
                     PF_Pixel* out);
PF_Err SurfacePixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                      PF_Pixel16* out);
PF_Err SurfacePixelFloat(void* refcon, A_long x, A_long y, PF_PixelFloat* in,
                         PF_PixelFloat* out);

}  // namespace orbulet
