// The effect's own light, from the Light parameters.
#pragma once

#include "common/effect_call.h"
#include "common/frame_values.h"
#include "light/lighting_model.h"

namespace orbulet {

// The white ambient light plus one distant or point light from the Light
// parameters.
void BuildEffectLight(EffectCall& call, const FrameValues& frame,
                      LightingModel& model);

}  // namespace orbulet
