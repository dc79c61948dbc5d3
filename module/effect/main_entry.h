// The module's single exported function. The host calls it once per command
// with that command's records; nothing outlives the call.
#pragma once

#include "sdk/effect_api.h"

extern "C" PF_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data,
                                      PF_OutData* out_data,
                                      PF_ParamDef* params[],
                                      PF_LayerDef* output, void* extra);
