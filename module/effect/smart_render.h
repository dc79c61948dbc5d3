// The host's two-pass rendering. Pre-render always asks for the input layer's
// whole extent at the frame's time (the particles can reach anywhere in it)
// and reports an output no larger than that extent; smart render checks the
// worlds out and hands them to the depth dispatch.
#pragma once

#include "module/common/effect_call.h"
#include "sdk/effect_api.h"

namespace orbulet {

// The input is checked out twice: once under id 9999 only to learn its full
// extent, then under id 0 with that extent, which SmartRender takes.
PF_Err PreRender(EffectCall& call, PF_PreRenderExtra& extra);

// Checks out input (id 0) and output; an empty request clears the output,
// an input or output without pixels leaves it untouched.
PF_Err SmartRender(EffectCall& call, PF_SmartRenderExtra& extra);

}  // namespace orbulet
