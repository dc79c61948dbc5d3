// The host's pixel iteration at the three depths: `iterate` and `iterate16`
// of the utility callbacks and the "PF iterateFloat Suite".
//
// pix_fn(refcon, x, y, in, out) is called once for every pixel of `area`
// (dst's pixel coordinates, right and bottom exclusive; all of dst when
// null). `out` is dst's pixel; `in` is src's pixel at the same position, or,
// without src, a copy of dst's pixel, so it is never null. An area that does
// not lie inside dst (and src, when given) is refused with
// PF_Err_BAD_CALLBACK_PARAM.
//
// Rows run in parallel through ContextOf(in_data->effect_ref).parallel
// (serially when that is null). They are handed out in chunks; between chunks
// the calling thread reports progress, from progress_base towards
// progress_final in proportion to the rows done, so the host's progress
// callback is only ever called on the thread that called the iteration. A
// non-zero progress result ends the iteration and is returned. A non-zero
// pixel result ends its row; no row below it starts, while the rows above it
// still run, so the result returned is the first failure in row order, the
// one a serial loop would meet.
#pragma once

#include "sdk/effect_api.h"

namespace host {

PF_Err Iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final,
                PF_EffectWorld* src, const PF_LRect* area, void* refcon,
                PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);

PF_Err Iterate16(PF_InData* in_data, A_long progress_base,
                 A_long progress_final, PF_EffectWorld* src,
                 const PF_LRect* area, void* refcon,
                 PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);

PF_Err IterateFloat(PF_InData* in_data, A_long progress_base,
                    A_long progress_final, PF_EffectWorld* src,
                    const PF_LRect* area, void* refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst);

// "PF iterateFloat Suite" version 1.
const PF_IterateFloatSuite1& IterateFloatSuiteTable();

}  // namespace host
