// The state of the light controls and the dynamic flags.
//
// Of the six controls under "Using", only those the current light choice
// uses stay active; the rest are greyed. The host learns from the dynamic
// flags whether frames depend on the composition's lights, so that it renders
// again when one of them changes.
#pragma once

#include "effect_api.h"
#include "common/effect_call.h"
#include "common/param_index.h"

namespace orbulet {

// Recomputes all six light controls from "Using" and "Light Type" in the
// command's parameter array (whichever parameter changed). Returns the
// result of the last update; earlier ones are not looked at.
PF_Err UpdateLightParamsUI(EffectCall& call);

// Each updates a copy of the parameter's definition (the host's array is
// never changed) through PF_UpdateParamUI and returns its result.
PF_Err EnableParam(EffectCall& call, ParamIndex index);
PF_Err DisableParam(EffectCall& call, ParamIndex index);

// Sets PF_OutFlag2_I_USE_3D_LIGHTS unless "Using" is "Effect Light" at the
// current time, clears it otherwise; returns 0.
PF_Err QueryDynamicFlags(EffectCall& call);

}  // namespace orbulet
