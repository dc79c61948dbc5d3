// Host failures a test can ask for. A plan is copied into every call made
// after it is set; "n-th call" counts within one call of the module's entry
// (one command, or the pre-render and smart render of one frame), from 1.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "sdk/effect_api.h"
#include "host/core/session/call_faults.h"

namespace host {

// Fails the `call_number`-th call with `code`; call_number 0 never fails.
struct CountedFault {
  int call_number = 0;
  PF_Err code = PF_Err_NONE;
};

inline bool FailsAt(const CountedFault& fault, int call_number) {
  return fault.call_number > 0 && fault.call_number == call_number;
}

struct WorldFault {
  int call_number = 0;     // the n-th new-world call of either World Suite
  PF_Err code = PF_Err_OUT_OF_MEMORY;  // returned unless without_pixels
  bool without_pixels = false;  // success, but the world's data is null
};

struct FaultPlan {
  // (name, version) pairs that AcquireSuite refuses with
  // PF_Err_BAD_CALLBACK_PARAM.
  std::set<std::pair<std::string, A_long>> unavailable_suites;
  // in_data carries no basic suite (pica_basicP null).
  bool no_basic_suite = false;
  CountedFault add_param;
  // `code` PF_Err_NONE means PF_Interrupt_CANCEL.
  CountedFault progress_cancel;
  // Checkouts of these indices fail with the code; the record is cleared.
  std::map<PF_ParamIndex, PF_Err> refused_checkouts;
  WorldFault new_world;
  CountedFault fill;
  // Any one host call, and any one sampling call, by their own counts
  // (call_faults.h).
  CallFault host_call;
  CallFault sampling_call;
};

}  // namespace host
