// One output frame of the effect, per output depth. Called by the depth
// dispatch with the EffectCall of a plain or smart render; returns the host
// error code of the frame.
#pragma once

#include "effect_api.h"
#include "common/effect_call.h"

namespace orbulet {

PF_Err RenderFrame8(EffectCall& call);
PF_Err RenderFrame16(EffectCall& call);
PF_Err RenderFrameFloat(EffectCall& call);

}  // namespace orbulet
