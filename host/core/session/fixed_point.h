// Conversions between decimal values and the host's signed 16.16 fixed point.
#pragma once

#include "sdk/effect_api.h"

namespace host {

// The representable 16.16 value nearest to `value` (halves away from zero),
// saturated to the range of PF_Fixed: 0.15 becomes 0x2666.
PF_Fixed ToFixed(double value);

// Exact: every PF_Fixed is a double.
inline double FromFixed(PF_Fixed value) { return value / 65536.0; }

}  // namespace host
