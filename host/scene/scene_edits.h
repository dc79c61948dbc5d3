// Changes to a scene given on the command line instead of in its file:
//
//   --set "Birth Rate=3"        a parameter, by the name `orbulet params` lists
//   --set "Animation=Vortex"    (the value is JSON when it reads as JSON,
//   --set "Producer=[100,50]"    text otherwise)
//   --set render.depth=16       a render setting
//   --set fps=25                a top-level key: fps, width, height, input
//   --size 1920x1080            a solid or transparent layer's size; the
//                               scene's points scale with it
//
// Edits change the parsed document before it is read, so an edited value is
// checked, clamped and reported exactly like one in the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/session/param_definitions.h"

namespace host {

struct SceneEdits {
  std::vector<std::string> sets;   // "NAME=VALUE"
  std::optional<std::string> size; // "WxH" (or "W×H")

  bool empty() const { return sets.empty() && !size; }
};

// Applies --size, then each --set in order. Throws SceneError naming the
// option for a malformed edit or a size given to an image layer.
void ApplySceneEdits(nlohmann::json& document, const SceneEdits& edits,
                     const ParamDefinitions& definitions);

}  // namespace host
