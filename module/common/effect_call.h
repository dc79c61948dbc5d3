// The context of one host command: the host's records, the worlds, the
// command's suites and the two values that are asked at most once per command.
// It lives on MainEntry's stack and nothing in it outlives the command.
#pragma once

#include "module/common/suite_cache.h"
#include "sdk/effect_api.h"

namespace orbulet {

struct EffectCall {
  // Raises PF_Err_BAD_CALLBACK_PARAM when in_data carries no basic suite.
  EffectCall(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
             PF_EffectWorld* output);

  PF_InData* in_data;
  PF_OutData* out_data;
  PF_ParamDef** params;
  PF_EffectWorld* output;             // absent outside rendering
  PF_EffectWorld* input = nullptr;    // the layer the effect is applied to
  PF_SmartRenderExtra* smart = nullptr;  // present only under smart render
  SuiteCache suites;
  PF_PixelFormat pixel_format = PF_PixelFormat_INVALID;
  bool high_quality;
};

}  // namespace orbulet
