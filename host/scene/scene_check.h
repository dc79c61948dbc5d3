// Checking a scene without stopping at its first fault: each top-level key,
// each render setting, each parameter and each light is read on its own, so
// that one run lists every problem with its key.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/session/param_definitions.h"
#include "host/scene/scene_edits.h"

namespace host {

struct SceneReport {
  std::vector<std::string> problems;  // each would refuse the scene
  std::vector<std::string> warnings;  // clamped values and slow scenes
  // Of the problems, those about a value the command line's edits set: the
  // edit is the fault, not the file.
  std::size_t edit_problems = 0;
};

SceneReport CheckSceneDocument(const nlohmann::json& document, const std::filesystem::path& base_dir,
                               const ParamDefinitions& definitions);

// The same for a file, every message starting with its path, or with the
// edit (--set, --size) when it is about a value an edit set; a file that is
// no JSON, or a malformed edit, gives that one problem.
SceneReport CheckSceneFile(const std::filesystem::path& file, const ParamDefinitions& definitions,
                           const SceneEdits& edits = {});

}  // namespace host
