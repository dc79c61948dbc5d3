// The host's float pixel iteration, which only a suite offers.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// Through a suite cache of its own, released before the call returns (also
// when an error unwinds through it). Raises 516 for a host without the suite.
PF_Err IterateFloatPixels(PF_InData* in_data, A_long progress_base,
                          A_long progress_final, PF_EffectWorld* src,
                          const PF_LRect* area, void* refcon,
                          PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst);

}  // namespace orbulet
