// checkout_param, checkin_param, add_param and progress.
#include <cstring>

#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/internal/host_tables.h"

namespace host {
namespace {

// Answers a module's parameter and progress requests, and can make them fail on purpose. Each
// callback finds its CallState through the effect reference, fills a CallRecord, asks the fault
// plan, does or refuses the work, and returns what the log's Add gives back. Checkout and check-in
// share checked_out, keyed by the address of the module's record and guarded by checkout_mutex.
// AddParam appends to the definitions being collected, while Progress passes the question on to
// the settings' on_progress.
PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                     A_long time_step, A_u_long time_scale, PF_ParamDef* param) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutParam;
  record.index = index;
  record.time = what_time;
  record.time_step = time_step;
  record.time_scale = time_scale;
  // A checkout that fails after the work leaves a filled record, which the
  // module need not check in: the host does not count it as checked out.
  const Injection fault = state.fault_points.HostCall("checkout_param", kErrorWays);
  if (param == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else if (const auto refused = state.faults.refused_checkouts.find(index);
             refused != state.faults.refused_checkouts.end()) {
    // A refused checkout hands back a zeroed record, while an injected early error leaves the
    // module's memory untouched. Neither is entered in checked_out.
    std::memset(param, 0, sizeof *param);
    record.result = refused->second;
  } else {
    // A time of 50 at scale 25 gives 2.0 seconds; a scale of 0 gives 0.0 instead of dividing by
    // it.
    const double seconds = state.SecondsOf(what_time, time_scale);
    record.result = state.params.Fill(index, seconds, state.geometry, param);
    // Whichever layer index and time were asked for, the record gets the call's input world. Only
    // the description is copied, so its pixel pointer is the input's own.
    if (record.result == PF_Err_NONE && param->param_type == PF_Param_LAYER) {
      param->u.ld = *state.input.world();
    }
    if (record.result == PF_Err_NONE && fault.error_after_work()) {
      record.result = fault.code;
    } else if (record.result == PF_Err_NONE) {
      std::lock_guard lock(state.checkout_mutex);
      // The address is the key, so a second checkout into the same record replaces the first entry
      // and one check-in clears it.
      state.checked_out[param] = {index, seconds};
    }
  }
  return state.log.Add(std::move(record));
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckinParam;
  // Stays -1 in the log when the address matches no checkout; that alone sets no error here.
  record.index = -1;
  const Injection fault = state.fault_points.HostCall("checkin_param", kErrorWays);
  if (param == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    std::lock_guard lock(state.checkout_mutex);
    if (const auto found = state.checked_out.find(param); found != state.checked_out.end()) {
      record.index = found->second.index;
      // An early error keeps the entry and marks it; an error after the work erases it, and the
      // code is still reported below.
      if (fault.error_now()) {
        found->second.checkin_called = true;
      } else {
        state.checked_out.erase(found);
      }
    }
    if (fault.kind != 0) record.result = fault.code;
  }
  return state.log.Add(std::move(record));
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
  CallState& state = StateOf(effect_ref);
  // Counted before any check, so refused calls also move the count: a fault planned for call 3
  // counts them too.
  const int call_number = ++state.add_param_calls;
  CallRecord record;
  record.kind = CallKind::kAddParam;
  record.index = index;
  if (def != nullptr) record.param_type = def->param_type;
  const Injection fault = state.fault_points.HostCall("add_param", kErrorWays);
  if (FailsAt(state.faults.add_param, call_number)) {
    record.result = state.faults.add_param.code;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else if (def == nullptr || index != -1 || state.collected_definitions == nullptr) {
    // Only appending, and only during parameter set-up.
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    // The logged index changes from the -1 asked for to the one Append assigned. The definition
    // stays collected even if the fault then turns the answer into an error.
    record.index = state.collected_definitions->Append(*def);
    record.result = fault.After(PF_Err_NONE);
  }
  return state.log.Add(std::move(record));
}

PF_Err Progress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  CallState& state = StateOf(effect_ref);
  const int call_number = ++state.progress_calls;
  CallRecord record;
  record.kind = CallKind::kProgress;
  record.current = current;
  record.total = total;
  // Progress does no work: its answer (cancel or another code) is the fault.
  const Injection fault = state.fault_points.HostCall("progress", WaysOf(FaultKind::kError));
  if (FailsAt(state.faults.progress_cancel, call_number)) {
    // A planned cancel without a code of its own answers PF_Interrupt_CANCEL.
    record.result = state.faults.progress_cancel.code != PF_Err_NONE
                        ? state.faults.progress_cancel.code
                        : PF_Interrupt_CANCEL;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else if (state.settings.on_progress) {
    record.result = state.settings.on_progress(current, total);
  }
  return state.log.Add(std::move(record));
}

// The order must match the struct's members, as they are filled by position. An exception that
// reaches Guarded before Add has run leaves no log record, though the call counters have already
// moved.
constexpr PF_InteractCallbacks kInteractCallbacks = {
    Guarded<CheckoutParam>, Guarded<CheckinParam>, Guarded<AddParam>, Guarded<Progress>};

}  // namespace

const PF_InteractCallbacks& InteractCallbacksTable() { return kInteractCallbacks; }

}  // namespace host
