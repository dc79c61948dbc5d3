// The composition's light layers, offered to the frame's lighting model.
#pragma once

#include "module/common/effect_call.h"
#include "sdk/effect_api.h"
#include "module/light/lighting_model.h"

namespace orbulet {

// True when the composition supplied at least one light (an ambient light, or
// any light offered to the model, even one that took no entry). A host error
// ends the walk with false; lights already offered stay in the model.
bool GatherHostLights(EffectCall& call, LightingModel& model, A_long time,
                      A_u_long time_scale);

}  // namespace orbulet
