// The standalone host's state for one command sent to the module. The
// effect_ref handed to the module points at one of these, so every callback
// and suite function finds its command's state without any global.
//
// OWNED BY the standalone-core helper, who extends it; the members marked
// below are the contract with the pixel-services and composition code.
#pragma once

#include "effect_api.h"

namespace standalone {

class ParallelFor;    // standalone/pixels/parallel_for.h
class SamplingCache;  // standalone/pixels/sampling_cache.h
class Composition;    // standalone/composition/composition.h

struct CallContext {
  // Contract with standalone/pixels and standalone/composition:
  const ParallelFor* parallel = nullptr;    // runs iterate's rows
  SamplingCache* sampling = nullptr;        // per-world summed-area tables
  const Composition* composition = nullptr; // the effect layer's composition
  A_long composition_layer_index = 0;       // index of the effect's layer
};

inline CallContext& ContextOf(PF_ProgPtr effect_ref) {
  return *reinterpret_cast<CallContext*>(effect_ref);
}
inline PF_ProgPtr EffectRefOf(CallContext& context) {
  return reinterpret_cast<PF_ProgPtr>(&context);
}

}  // namespace standalone
