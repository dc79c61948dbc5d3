// Reading one parameter at any time, in the units the module works in.
//
// The effect re-simulates its particles from their birth on every frame, so
// it reads parameters at times other than the frame being rendered. Each
// sampler does one checkout and one check-in (the colour samplers' fall-back
// paths two of each) and caches nothing. A refused checkout is not looked at:
// the record, cleared beforehand, is read all the same.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/param_index.h"
#include "module/common/point.h"
#include "sdk/effect_api.h"

namespace orbulet {

// Fixed slider (or an angle in degrees): value / 65536.
double SampleFixed(const PF_InData* in_data, ParamIndex index, A_long time,
                   A_long time_step, A_u_long time_scale);
// Point in host pixels.
Point SamplePoint(const PF_InData* in_data, ParamIndex index, A_long time,
                       A_long time_step, A_u_long time_scale);
// Popup choice, counted from 1.
A_long SampleInt(const PF_InData* in_data, ParamIndex index, A_long time,
                 A_long time_step, A_u_long time_scale);
// Angle in 1/512 of a turn (raw 16.16 degrees / 46080).
double SampleAngle(const PF_InData* in_data, ParamIndex index, A_long time,
                   A_long time_step, A_u_long time_scale);
// Colour with alpha forced to 255.
PF_Pixel SampleColor8(const PF_InData* in_data, ParamIndex index, A_long time,
                      A_long time_step, A_u_long time_scale);
// Full-precision colour on hosts newer than 12.10, else the 8-bit colour / 255.
PF_PixelFloat SampleColorFloat(EffectCall& call, ParamIndex index, A_long time,
                               A_long time_step, A_u_long time_scale);
// Colour with channels 0 to 32768.
PF_Pixel16 SampleColor16(EffectCall& call, ParamIndex index, A_long time,
                         A_long time_step, A_u_long time_scale);

}  // namespace orbulet
