// The state of the light controls: of the six controls under "Using", only
// those the current light choice uses stay active; the rest are greyed.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/param_index.h"
#include "sdk/effect_api.h"

namespace orbulet {

// Recomputes all six light controls from "Using" and "Light Type" in the
// command's parameter array (whichever parameter changed). Returns the
// result of the last update; earlier ones are not looked at.
PF_Err UpdateLightParamsUI(EffectCall& call);

// Each updates a copy of the parameter's definition (the host's array is
// never changed) through PF_UpdateParamUI and returns its result.
PF_Err EnableParam(EffectCall& call, ParamIndex index);
PF_Err DisableParam(EffectCall& call, ParamIndex index);

}  // namespace orbulet
