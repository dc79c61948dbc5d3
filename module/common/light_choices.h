// The choices of the "Using" and "Light Type" popups, counted from 1: they
// decide which light shades the frame and which light controls are active.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// "Using": the effect's own light, or the composition's lights.
inline constexpr A_long kUsingEffectLight = 1;
// "Light Type": any value other than a point light gives a distant light.
inline constexpr A_long kLightTypeDistant = 1;
inline constexpr A_long kLightTypePoint = 2;

}  // namespace orbulet
