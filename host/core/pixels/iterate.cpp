/*
 * Gives a single row-iteration template one plain entry point per pixel depth and publishes the
 * float one through a suite table. The template cannot deduce the pixel type from the worlds, so
 * each entry point names it, and it must match the depth of both src and dst. Argument checks,
 * chunking, progress and the catching of exceptions all happen in the template.
 */
#include "host/core/pixels/iterate.h"

#include "host/core/pixels/iterate_rows.h"
#include "host/core/session/internal/guarded_callback.h"

namespace host {

PF_Err Iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final,
                PF_EffectWorld* src, const PF_LRect* area, void* refcon,
                PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
  return iterate_detail::IterateRows<PF_Pixel8>(
      in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

PF_Err Iterate16(PF_InData* in_data, A_long progress_base,
                 A_long progress_final, PF_EffectWorld* src,
                 const PF_LRect* area, void* refcon,
                 PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst) {
  return iterate_detail::IterateRows<PF_Pixel16>(
      in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

PF_Err IterateFloat(PF_InData* in_data, A_long progress_base,
                    A_long progress_final, PF_EffectWorld* src,
                    const PF_LRect* area, void* refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst) {
  return iterate_detail::IterateRows<PF_PixelFloat>(
      in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

const PF_IterateFloatSuite1& IterateFloatSuiteTable() {
  // Static storage keeps the returned reference valid after the call.
  static constexpr PF_IterateFloatSuite1 kSuite{Guarded<&IterateFloat>};
  return kSuite;
}

}  // namespace host
