// Values that several sections of a scene share: colours, on/off ranges.
#pragma once

#include "sdk/effect_api.h"
#include "host/scene/json_field.h"

namespace host {

// "#RRGGBB" (opaque) or [alpha, red, green, blue] with channels 0 to 255,
// as a host's colour control shows them; returned with 1.0 as full
// intensity (channel / 255 in double), unclamped: the caller decides what
// lies out of range.
AEGP_ColorVal ReadColor(const JsonField& field);

// Whether every channel lies within 0 to 1.
bool ColorInRange(const AEGP_ColorVal& color);

// Every channel clamped to 0 to 1.
AEGP_ColorVal Clamped(const AEGP_ColorVal& color);

// The colour as a colour parameter's float value.
PF_PixelFloat ToPixelFloat(const AEGP_ColorVal& color);

// A colour in 0..1 as the 8-bit colour a host would show, rounded to
// nearest and clamped.
PF_Pixel ToColor8(const AEGP_ColorVal& color);

}  // namespace host
