// One output frame of the effect at the output's depth. Called by the depth
// dispatch with the EffectCall of a plain or smart render; returns the host
// error code of the frame.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/pixel_depth.h"
#include "sdk/effect_api.h"

namespace orbulet {

PF_Err RenderFrame(EffectCall& call, PixelDepth depth);

}  // namespace orbulet
