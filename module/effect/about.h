// The About message the host shows for the effect.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// Writes the product line, the effect's name and version, the notice and
// whatever return_msg already held into return_msg, cut to 255 characters.
// Formatting goes through the host's sprintf.
PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data);

}  // namespace orbulet
