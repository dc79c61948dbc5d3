// The frame's lighting set-up: the material from the Shading parameters and
// either the composition's lights or the effect's own light.
#pragma once

#include <memory>

#include "module/common/effect_call.h"
#include "module/common/frame_values.h"
#include "module/light/lighting_model.h"

namespace orbulet {

// Builds the model into `model` (the SurfaceContext's slot) right after its
// construction, so that it is released with the context if anything later
// raises; then sets the position offset and adds the lights.
void SetUpFrameLighting(EffectCall& call, const FrameValues& frame,
                        std::unique_ptr<LightingModel>& model);

}  // namespace orbulet
