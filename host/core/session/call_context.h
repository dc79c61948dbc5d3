// The host's state for one command sent to the module. The
// effect_ref handed to the module points at one of these, so every callback
// and suite function finds its command's state without any global.
//
// The first five members are the contract with the pixel-services and
// composition code; `state` is the host's own bookkeeping of the call.
#pragma once

#include "sdk/effect_api.h"

namespace host {

class ParallelFor;    // host/core/pixels/parallel_for.h
class SamplingCache;  // host/core/pixels/sampling_cache.h
class Composition;    // host/core/composition/composition.h
class FaultPoints;    // host/core/session/call_faults.h
struct CallState;     // host/core/session/call_state.h (host-internal)

struct CallContext {
  // Contract with host/core/pixels and host/core/composition:
  const ParallelFor* parallel = nullptr;    // runs iterate's rows
  SamplingCache* sampling = nullptr;        // per-world summed-area tables
  const Composition* composition = nullptr; // the effect layer's composition
  A_long composition_layer_index = 0;       // index of the effect's layer
  FaultPoints* faults = nullptr;            // counts calls, injects failures

  // The host's record of this call: parameters, faults, log, worlds.
  CallState* state = nullptr;
};

inline CallContext& ContextOf(PF_ProgPtr effect_ref) {
  return *reinterpret_cast<CallContext*>(effect_ref);
}
inline PF_ProgPtr EffectRefOf(CallContext& context) {
  return reinterpret_cast<PF_ProgPtr>(&context);
}

}  // namespace host
