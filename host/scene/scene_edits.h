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
#include "host/scene/scene_error.h"

namespace host {

struct SceneEdits {
  std::vector<std::string> sets;   // "NAME=VALUE"
  std::optional<std::string> size; // "WxH" (or "W×H")

  bool empty() const { return sets.empty() && !size; }
};

// A scene refused for what the command line changed in it: a malformed edit,
// a size given to an image layer, or a value an edit set that the scene's
// checks refuse. The message starts with the edit ("--set \"render.depth=7\":
// render.depth: expected 8, 16 or 32, got 7"), not with the scene file,
// which is not where the fault is.
class SceneEditError : public SceneError {
 public:
  using SceneError::SceneError;
};

// Applies --size, then each --set in order. Throws SceneEditError naming the
// option for a malformed edit or a size given to an image layer.
void ApplySceneEdits(nlohmann::json& document, const SceneEdits& edits,
                     const ParamDefinitions& definitions);

// A scene's message about a value that an edit set (the message starts with
// that value's key, as every scene message does), with the edit in front;
// nothing when no edit set it. Of several edits of one key, the last, which
// set the value.
std::optional<std::string> BlameEdit(const SceneEdits& edits, const std::string& message);

}  // namespace host
