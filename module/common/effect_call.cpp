#include "module/common/effect_call.h"

#include "module/common/host_error.h"

namespace orbulet {
namespace {

// Every suite of the command comes through the basic suite, so a command
// without one cannot run at all.
const SPBasicSuite* BasicSuiteOf(const PF_InData* in_data) {
  if (in_data == nullptr || in_data->pica_basicP == nullptr) {
    RaiseError(PF_Err_BAD_CALLBACK_PARAM);
  }
  return in_data->pica_basicP;
}

}  // namespace

EffectCall::EffectCall(PF_InData* in_data, PF_OutData* out_data,
                       PF_ParamDef* params[], PF_EffectWorld* output)
    : in_data(in_data),
      out_data(out_data),
      params(params),
      output(output),
      suites(BasicSuiteOf(in_data)),
      high_quality(in_data->quality == PF_Quality_HI) {}

}  // namespace orbulet
