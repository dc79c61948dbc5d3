// Choice of the render driver by the output world's pixel format.
#pragma once

#include "module/common/effect_call.h"
#include "sdk/effect_api.h"

namespace orbulet {

// RenderFrame at the depth of the format QueryPixelFormat gives;
// PF_Err_BAD_CALLBACK_PARAM for any other format.
PF_Err DispatchDepth(EffectCall& call);

// The output world's pixel format, asked of the host at most once per
// command and kept in the EffectCall. World Suite 2 is held by a SuiteCache of
// its own and handed back at once (not by the command's cache); a
// host without it is told apart by the output's deep flag (16 or 8 bits).
// "badf" when there is no output world.
PF_PixelFormat QueryPixelFormat(EffectCall& call);

}  // namespace orbulet
