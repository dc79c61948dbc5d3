// `orbulet controls SCENE`: the state of the light controls after the host's
// update-controls command, and whether frames depend on the composition's
// lights (the dynamic-flags query).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sdk/effect_api.h"

namespace cli {

struct ControlState {
  PF_ParamIndex index = 0;
  std::string name;
  bool active = true;
};

struct ControlsReport {
  // The group of controls that the module manages through the update-controls
  // command (its light controls), in order, and that group's name.
  std::string group_name;
  std::vector<ControlState> light_controls;
  bool uses_composition_lights = false;       // bit 2 of out_flags2
};

// Loads the scene into the module's session, sends the update-controls
// command and the dynamic-flags query at time 0. The scene's warnings go to
// `warnings` when it is given.
ControlsReport QueryControls(const std::string& module_path, const std::string& scene_path,
                             std::vector<std::string>* warnings = nullptr);

int RunControls(const std::string& module_path, const std::string& scene_path,
                std::ostream& out, std::ostream& err);

}  // namespace cli
