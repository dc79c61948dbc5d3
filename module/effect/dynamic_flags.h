// The dynamic flags: the host learns from them whether frames depend on the
// composition's lights, so that it renders again when one of them changes.
#pragma once

#include "module/common/effect_call.h"
#include "sdk/effect_api.h"

namespace orbulet {

// Sets PF_OutFlag2_I_USE_3D_LIGHTS unless "Using" is "Effect Light" at the
// current time, clears it otherwise; returns 0.
PF_Err QueryDynamicFlags(EffectCall& call);

}  // namespace orbulet
