// The effect's parameter set, registered with the host during parameter
// set-up. The host stores every value in projects under its disk id, so disk
// ids, kinds and ranges are a stored format that must never change between
// builds; the order is the ParamIndex order.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// Appends parameters 1 to 32 with add_param(effect_ref, -1, def), names
// copied with the host's strcpy. The first add_param error is returned at
// once (num_params then stays unwritten); on success num_params = 33.
PF_Err SetUpParams(PF_InData* in_data, PF_OutData* out_data);

}  // namespace orbulet
