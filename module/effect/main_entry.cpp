// Command dispatch and the mapping of raised failures to host error codes.
// Every command that needs host suites runs with its own EffectCall, whose
// SuiteCache hands every acquired suite back on every way out: explicitly on
// the normal one, by its destructor while an error travels out.
#include "module/effect/main_entry.h"

#include <new>

#include "module/common/effect_call.h"
#include "module/common/host_error.h"
#include "module/common/param_index.h"
#include "module/effect/about.h"
#include "module/effect/depth_dispatch.h"
#include "module/effect/dynamic_flags.h"
#include "module/effect/global_setup.h"
#include "module/effect/light_params_ui.h"
#include "module/effect/param_set.h"
#include "module/effect/smart_render.h"

namespace orbulet {
namespace {

// Runs handler with a fresh EffectCall and releases its suites afterwards.
template <typename Handler>
PF_Err WithEffectCall(PF_InData* in_data, PF_OutData* out_data,
                      PF_ParamDef* params[], PF_EffectWorld* output,
                      Handler&& handler) {
  // Construction itself can raise: with a null pica_basicP the command ends here and handler never
  // runs.
  EffectCall call(in_data, out_data, params, output);
  // The result is kept in err so that the suites can go back after the handler is done and before
  // the command returns.
  const PF_Err err = handler(call);
  call.suites.Release();
  return err;
}

// Gives the command's untyped record its type. Nothing checks that the record matches, so the
// caller must pair Extra with the right command.
template <typename Extra>
Extra& ExtraOf(void* extra) {
  if (extra == nullptr) RaiseError(PF_Err_BAD_CALLBACK_PARAM);
  return *static_cast<Extra*>(extra);
}

// The first three commands work from the host's records alone and need no EffectCall; the others
// run inside WithEffectCall.
PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return WriteAbout(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetUp(out_data);
    case PF_Cmd_PARAMS_SETUP:
      return SetUpParams(in_data, out_data);
    case PF_Cmd_RENDER:
      return WithEffectCall(in_data, out_data, params, output,
                            [params](EffectCall& call) {
                              // Points into the host's own parameter record, so it holds only for
                              // this command. The input must be set before DispatchDepth, which
                              // starts the render.
                              call.input = &params[PARAM_INPUT]->u.ld;
                              return DispatchDepth(call);
                            });
    // Both commands recompute the light controls from scratch, so it does not matter which
    // parameter changed, and extra is not read.
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI:
      return WithEffectCall(in_data, out_data, params, nullptr,
                            UpdateLightParamsUI);
    case PF_Cmd_QUERY_DYNAMIC_FLAGS:
      return WithEffectCall(in_data, out_data, params, nullptr,
                            QueryDynamicFlags);
    case PF_Cmd_SMART_PRE_RENDER:
      return WithEffectCall(in_data, out_data, params, nullptr,
                            [extra](EffectCall& call) {
                              // ExtraOf runs inside the handler, when the EffectCall already
                              // exists, so a null record raises through WithEffectCall and the
                              // destructor releases the suites.
                              return PreRender(
                                  call, ExtraOf<PF_PreRenderExtra>(extra));
                            });
    case PF_Cmd_SMART_RENDER:
      // The output argument is not passed on; a smart render gets its worlds through the callbacks
      // in its extra record.
      return WithEffectCall(in_data, out_data, params, nullptr,
                            [extra](EffectCall& call) {
                              return SmartRender(
                                  call, ExtraOf<PF_SmartRenderExtra>(extra));
                            });
    default:
      // Commands without a case succeed and leave out_data untouched, so the host can send them
      // freely.
      return PF_Err_NONE;
  }
}

}  // namespace
}  // namespace orbulet

extern "C" PF_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data,
                                      PF_OutData* out_data,
                                      PF_ParamDef* params[],
                                      PF_LayerDef* output, void* extra) {
  // The host calls through a C interface, so no C++ exception may leave this function.
  try {
    return orbulet::Dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (const orbulet::HostError& error) {
    // The code passes through unchanged, so a cancel raised deep in a render reaches the host as
    // PF_Interrupt_CANCEL.
    return error.code;
  } catch (...) {
    // Must stay the last handler; it takes whatever the two above do not match, including thrown
    // values that are not exceptions.
    return PF_Err_BAD_CALLBACK_PARAM;
  }
}
