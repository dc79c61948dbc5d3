// Host-internal: everything the host keeps for one HostCall. Callbacks reach
// it through ContextOf(effect_ref).state; the basic suite, whose functions
// carry no effect_ref, through the call bound to the current thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/call_context.h"
#include "host/core/session/call_faults.h"
#include "host/core/session/call_log.h"
#include "host/core/session/faults.h"
#include "host/core/session/host_call.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/param_store.h"
#include "host/core/session/internal/prepared_inputs.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/suite_ledger.h"
#include "host/core/pixels/sampling_cache.h"

namespace host {

class Session;

struct CallState {
  CallState(Session& session, A_long current_time, const RenderSettings& settings);

  Session& session;
  ParamStore& params;
  const RenderSettings settings;
  const FaultPlan faults;
  // Whether the call's log, suite counts and counted calls are kept.
  const bool recording;
  const A_long current_time;
  CheckoutGeometry geometry;
  // The session's input as this call found it: kept alive for the call's
  // copy to borrow its sampling tables.
  const std::shared_ptr<PreparedInputs> inputs;

  CallContext context;
  SamplingCache sampling;
  PF_InData in_data{};
  PF_OutData out_data{};
  PF_UtilCallbacks utils{};
  OwnedWorld input;  // downsampled, at the call's depth

  // The parameter array at current_time, and a copy to tell whether the
  // module wrote into it.
  std::vector<PF_ParamDef> param_records;
  std::vector<PF_ParamDef*> param_pointers;
  std::vector<PF_ParamDef> param_snapshot;

  CallLog log{recording};
  SuiteLedger suites{recording};
  FaultPoints fault_points{faults.host_call, faults.sampling_call, recording};

  // n-th call counters of the fault plan.
  std::atomic<int> add_param_calls{0};
  std::atomic<int> progress_calls{0};
  std::atomic<int> new_world_calls{0};
  std::atomic<int> fill_calls{0};

  // Set during parameter set-up: where add_param collects definitions.
  ParamDefinitions* collected_definitions = nullptr;

  // Records handed out by checkout_param and not yet checked in, so that the
  // colour suite knows which parameter and time a record shows.
  // A record whose check-in the host refused stays here, marked as
  // returned: the module did its part.
  struct CheckedOut {
    PF_ParamIndex index;
    double seconds;
    bool checkin_called = false;
  };
  std::mutex checkout_mutex;
  std::map<const PF_ParamDef*, CheckedOut> checked_out;

  // Worlds the module made, keyed by their host_reserved tag, with the
  // World Suite version that made them and the disposals asked for.
  struct MadeWorld {
    std::uint64_t sequence;
    OwnedWorld world;
    A_long made_by = 0;
    A_long disposed_by = 0;  // version of the last dispose_world
    int dispose_calls = 0;
  };
  mutable std::mutex world_mutex;
  std::uint64_t next_world_sequence = 0;
  std::map<const void*, MadeWorld> live_worlds;
  std::vector<MadeWorld> disposed_worlds;
  int stray_disposals = 0;  // of worlds this call never handed out
  // Worlds whose new_world reported failure after the work: the module
  // holds their record, but they stay the host's.
  std::vector<OwnedWorld> host_kept_worlds;

  // Smart render.
  mutable std::mutex smart_mutex;
  std::vector<LayerCheckout> layer_checkouts;
  std::optional<PF_PreRenderOutput> pre_render_output;
  std::optional<OwnedWorld> smart_output;
  std::optional<OwnedWorld> input_without_pixels;  // a checkout's faulty answer

  CallState* previous_on_thread = nullptr;

  double SecondsOf(A_long time, A_u_long time_scale) const {
    return time_scale == 0 ? 0.0 : static_cast<double>(time) / time_scale;
  }
};

inline CallState& StateOf(PF_ProgPtr effect_ref) {
  return *ContextOf(effect_ref).state;
}

// The call whose basic suite the current thread uses; returns the previous.
CallState* BindCallToThread(CallState* state);
CallState* CallOnThread();

}  // namespace host
