// Filling a rectangle of a world with an 8-bit colour, scaled to the world's
// depth: 16 bits as (b * 32768 + 128) / 255, float as b / 255.
#pragma once

#include "sdk/effect_api.h"

namespace host {

// `area` must lie inside the world, which must have pixels.
void FillArea(PF_EffectWorld& world, const PF_LRect& area, const PF_Pixel& color);

}  // namespace host
