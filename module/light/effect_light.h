// The effect's own light, from the Light parameters.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/frame_values.h"
#include "module/light/lighting_model.h"

namespace orbulet {

// The white ambient light plus one distant or point light from the Light
// parameters.
void BuildEffectLight(EffectCall& call, const FrameValues& frame,
                      LightingModel& model);

}  // namespace orbulet
