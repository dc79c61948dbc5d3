// A value for one parameter as a scene gives it, from whichever form the
// scene came in (a scene file, a flat scene, the panel), and the one way it
// reaches a parameter store.
#pragma once

#include <string>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/param_store.h"

namespace host {

struct ParamSetting {
  PF_ParamIndex index = 0;
  std::string key;  // where it came from (a scene key, a file and line), for messages
  bool keyframed = false;
  std::vector<Keyframe> keys;  // one key (at 0 s) when not keyframed
};

// Hands the setting to the store, which clamps what lies outside the range.
// Throws std::invalid_argument for an index the definitions do not hold (or
// anything else the store's setters refuse).
void ApplyParamSetting(ParamStore& store, const ParamDefinitions& definitions,
                       const ParamSetting& setting);

}  // namespace host
