/* The whole effect host interface in one include. */
#ifndef ORBULET_SDK_EFFECT_API_H
#define ORBULET_SDK_EFFECT_API_H

#include "sdk/aegp_suites.h"
#include "sdk/pf_basic.h"
#include "sdk/pf_effect.h"
#include "sdk/pf_smart_render.h"
#include "sdk/pf_suites.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define PF_EXPORT __declspec(dllexport)
#else
#define PF_EXPORT __attribute__((visibility("default")))
#endif

/* The single entry point of an effect module. `extra` is the command's own
 * record: PF_PreRenderExtra for the pre-render command, PF_SmartRenderExtra
 * for the smart render command, unused otherwise. */
typedef PF_Err (*PF_EntryFunc)(PF_Cmd cmd, PF_InData *in_data,
                               PF_OutData *out_data, PF_ParamDef *params[],
                               PF_LayerDef *output, void *extra);

#ifdef __cplusplus
}
#endif

#endif
