// A scene that sets every parameter to its default, taken from the module's
// own parameter set-up, as a starting point to edit: reading it back
// renders exactly what a scene without "params" renders.
#pragma once

#include <nlohmann/json.hpp>

#include "host/core/session/param_definitions.h"

namespace host {

// A solid layer of the given size (point defaults are in its pixels), 30
// frames per second and the host's render defaults, keys in the module's
// parameter order.
nlohmann::ordered_json SceneTemplate(const ParamDefinitions& definitions, long long width,
                                     long long height);

}  // namespace host
