/*
 * Samples "Using" at the current time and sets or clears a single bit of out_flags2 to match.
 */
#include "module/effect/dynamic_flags.h"

#include "module/common/light_choices.h"
#include "module/common/param_index.h"
#include "module/common/samplers.h"

namespace orbulet {

PF_Err QueryDynamicFlags(EffectCall& call) {
  const PF_InData* in_data = call.in_data;
  const A_long using_choice =
      SampleInt(in_data, PARAM_LIGHT_USING, in_data->current_time,
                in_data->time_step, in_data->time_scale);
  if (using_choice == kUsingEffectLight) {
    // Masks out one bit and keeps the others: 0x1405 becomes 0x1401.
    call.out_data->out_flags2 &= ~PF_OutFlag2_I_USE_3D_LIGHTS;
  } else {
    call.out_data->out_flags2 |= PF_OutFlag2_I_USE_3D_LIGHTS;
  }
  return PF_Err_NONE;
}

}  // namespace orbulet
