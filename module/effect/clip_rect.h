// Rectangles of the smart render's requests and results.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// Moves each edge of rect into bounds; an empty bounds replaces rect. A
// rectangle outside bounds ends empty on the nearest edge.
void ClipRect(const PF_LRect& bounds, PF_LRect& rect);

// No pixel: right at or left of left, or bottom at or above top.
bool IsEmptyRect(const PF_LRect& rect);

}  // namespace orbulet
