// One call of the module's entry as the host makes it: the records of the
// call (PF_InData with its callbacks, PF_OutData, the parameter array), the
// per-call CallContext behind effect_ref, the call log, the suite counts and
// the worlds the module made. Tests use it to call module functions directly
// (`orbulet::SampleFixed(&call.in_data(), ...)`) or to send commands.
//
// A HostCall binds itself to the thread that constructs it (the basic suite's
// functions carry no reference to the call, so the host finds the call by its
// thread); use it on that thread and destroy it in reverse order of
// construction. Different threads can run HostCalls of one Session at once.
#pragma once

#include <memory>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/call_context.h"
#include "host/core/session/call_faults.h"
#include "host/core/session/call_log.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/suite_ledger.h"

namespace host {

class Session;

// One checkout_layer of a pre-render pass.
struct LayerCheckout {
  PF_ParamIndex index = 0;
  A_long checkout_id = 0;
  PF_RenderRequest request{};
  A_long time = 0;
  A_long time_step = 0;
  A_u_long time_scale = 0;
  PF_CheckoutResult result{};  // what the host answered
};

// One temporary world the module made: by which World Suite, and how often
// and by which version it asked to dispose of it.
struct WorldAccount {
  A_long made_by = 0;
  A_long disposed_by = 0;  // of the last dispose_world; 0 none
  int dispose_calls = 0;
};

// What a recorded call leaves to check the module's clean-up by.
struct CallAudit {
  std::vector<CountedCall> host_calls;  // every counted call, in order
  int sampling_calls = 0;  // counted apart, one by one only as a number
  int open_checkouts = 0;  // parameter records never checked in
  std::vector<WorldAccount> worlds;  // in creation order
  int stray_disposals = 0;  // dispose_world of worlds never handed out
};

class HostCall {
 public:
  // The frame record describes `current_time` (in units of settings.rate)
  // with the session's input layer; parameter values in params() are those
  // at current_time.
  HostCall(Session& session, A_long current_time,
           const RenderSettings& settings = {});
  ~HostCall();
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  PF_InData& in_data();
  PF_OutData& out_data();
  // PARAM count pointers; params()[0] holds the input world (u.ld).
  PF_ParamDef** params();
  CallContext& context();
  const RenderSettings& settings() const;
  bool recording() const;
  // The input layer as this call hands it out: downsampled, at the
  // settings' depth, origin 0, 0.
  OwnedWorld& input();

  // Calls the module's entry with this call's records.
  PF_Err Send(PF_Cmd cmd, PF_LayerDef* output = nullptr, void* extra = nullptr);
  // Whether the module wrote into the parameter array.
  bool params_changed() const;
  // Where add_param appends while set (parameter set-up); add_param fails
  // with PF_Err_BAD_CALLBACK_PARAM otherwise.
  void CollectDefinitions(ParamDefinitions* definitions);

  // Pre-render pass: sends PF_Cmd_SMART_PRE_RENDER with `request`; the
  // module's PF_PreRenderOutput is kept for the smart render.
  PF_Err PreRender(const PF_RenderRequest& request, PF_PreRenderOutput* output);
  // Smart render pass after PreRender: checkout_output hands out a world of
  // the pre-render's result_rect (origin at its left/top).
  PF_Err SmartRender(const PF_RenderRequest& request);
  // The output world checkout_output handed out, null before.
  OwnedWorld* smart_output();
  std::vector<LayerCheckout> layer_checkouts() const;

  CallRecords log() const;
  SuiteCounts suites() const;
  CallAudit audit() const;
  // Temporary worlds the module disposed, in creation order (moved out).
  std::vector<OwnedWorld> TakeDisposedWorlds();
  // Worlds the module made and has not disposed.
  A_long live_world_count() const;

 private:
  std::unique_ptr<CallState> state_;
};

}  // namespace host
