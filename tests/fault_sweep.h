// The fault sweep: a command is run once as recorded, then once more for
// every counted host call and every way that call can fail (and for a few of
// the sampling calls), each run on a fresh session. Every run must leave the
// host as it found it - each suite released once, each parameter checkout
// checked in, each temporary world disposed once through the suite that made
// it - return a code that tells the host what happened, and leave the output
// in a state the host can use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/session.h"

namespace orbulet_tests {

enum class SweptCommand {
  kGlobalSetup,
  kParamsSetup,
  kAbout,
  kRender,            // by settings.path
  kUserChangedParam,  // of `changed`
  kUpdateParamsUI,
  kQueryDynamicFlags,
};

const char* NameOf(SweptCommand command);

// The index of the parameter the module registered under `name`; throws
// std::invalid_argument when there is none.
PF_ParamIndex ParamIndexOf(const host::Session& session, const std::string& name);

struct SweepTarget {
  std::string name;
  PF_EntryFunc entry = nullptr;
  // Readies a fresh session (parameter set-up, layer, values, composition);
  // it runs before any fault is planned.
  std::function<void(host::Session&)> prepare;
  SweptCommand command = SweptCommand::kRender;
  host::RenderSettings settings;
  A_long time = 0;
  // The parameter a user-changed-param command names.
  std::string changed_param;
};

struct SweepLimits {
  // Host calls swept; later ones are skipped (0: all of them).
  int max_host_calls = 0;
  // Sampling calls swept, spread over the recorded ones (first and last
  // included).
  int sampling_calls = 3;
};

struct SweepReport {
  int host_calls = 0;      // counted in the recorded run
  int sampling_calls = 0;
  int runs = 0;            // faulty runs made
  // Renders: output pixels the recorded run left visible (alpha above 0), to
  // show that the sweep went through a frame with something in it.
  A_long visible_pixels = 0;
  std::vector<std::string> failures;  // one line per faulty run that failed
};

// The code a call fails with, other than a progress answer.
inline constexpr PF_Err kInjectedError = PF_Err_INTERNAL_STRUCT_DAMAGED;

SweepReport Sweep(const SweepTarget& target, const SweepLimits& limits = {});

}  // namespace orbulet_tests
