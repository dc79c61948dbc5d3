/*
 * Asks the module which of its light controls are live for a given scene. QueryControls applies
 * the scene to a session, sends the update-controls command and the dynamic-flags query, then
 * reads the results from the session's parameter store and the returned flags. ManagedGroup picks
 * the group to report from what the module touched, so no control name is fixed here. RunControls
 * prints the report as an aligned table.
 */
#include "programs/orbulet/controls_command.h"

#include <algorithm>
#include <vector>

#include "host/core/session/param_view.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene.h"

namespace cli {
namespace {

// The group holding the first control that the module updated: a host's
// panel learns which controls the light choice greys out only from the
// module's own PF_UpdateParamUI calls and the groups it registered.
const host::ParamFacts* ManagedGroup(const std::vector<host::ParamFacts>& facts,
                                     const host::ParamStore& params) {
  // The first updated control decides. Group 0 means that it lies outside any group, which ends
  // the search with null even if later controls are grouped. The group number is used as a
  // position in facts, so facts must stay in index order.
  for (const host::ParamFacts& param : facts) {
    if (params.ui_state(param.index).updated_by_module) {
      return param.group == 0 ? nullptr : &facts.at(static_cast<std::size_t>(param.group));
    }
  }
  return nullptr;
}

}  // namespace

ControlsReport QueryControls(const std::string& module_path, const std::string& scene_path,
                             std::vector<std::string>* warnings) {
  host::EffectInstance host(module_path);
  host::Scene scene = LoadScene(scene_path, host.definitions());
  if (warnings != nullptr) {
    *warnings = scene.warnings;
  }
  host::Session& session = host.session();
  // The scene's values must be in the session before the command below, because the module greys
  // its controls according to them.
  ApplyScene(scene, session);

  const host::CommandResult update = session.UpdateParamsUI(0, scene.render);
  if (update.error != PF_Err_NONE) {
    throw host::RenderError("the module answered the update-controls command with error " +
                       std::to_string(update.error));
  }
  const host::CommandResult flags =
      session.QueryDynamicFlags(0, host.global_out_flags2(), scene.render);
  if (flags.error != PF_Err_NONE) {
    throw host::RenderError("the module answered the dynamic-flags query with error " +
                       std::to_string(flags.error));
  }

  ControlsReport report;
  report.uses_composition_lights = (flags.out_data.out_flags2 & PF_OutFlag2_I_USE_3D_LIGHTS) != 0;
  const std::vector<host::ParamFacts> facts = host::DescribeParams(host.definitions());
  // Depends on the update-controls command having run: that is what marks controls as updated by
  // the module.
  const host::ParamFacts* group = ManagedGroup(facts, session.params());
  if (group == nullptr) {
    throw host::RenderError("the module changed no control inside a group of controls");
  }
  report.group_name = group->name;
  // The group's own controls; its end lies outside it.
  for (const host::ParamFacts& param : facts) {
    if (param.group != group->index) continue;
    const bool greyed = (session.params().ui_state(param.index).ui_flags & PF_PUI_DISABLED) != 0;
    report.light_controls.push_back({param.index, param.name, !greyed});
  }
  return report;
}

int RunControls(const std::string& module_path, const std::string& scene_path,
                std::ostream& out, std::ostream& err) {
  std::vector<std::string> warnings;
  const ControlsReport report = QueryControls(module_path, scene_path, &warnings);
  for (const std::string& warning : warnings) {
    err << "warning: " << warning << "\n";
  }
  // The longest name sets the column. If it has 15 characters, each name is padded to 17, which
  // leaves at least two spaces before the state.
  std::size_t width = 0;
  for (const ControlState& control : report.light_controls) {
    width = std::max(width, control.name.size());
  }
  out << report.group_name << " controls after the update-controls command:\n";
  for (const ControlState& control : report.light_controls) {
    std::string name = control.name;
    name.resize(width + 2, ' ');
    // A one-digit index gets an extra space so that it lines up with two-digit ones.
    out << "  " << (control.index < 10 ? " " : "") << control.index << "  " << name
        << (control.active ? "active" : "greyed") << "\n";
  }
  out << "Frames depend on the composition's lights: "
      << (report.uses_composition_lights ? "yes" : "no")
      << " (dynamic flags: I_USE_3D_LIGHTS " << (report.uses_composition_lights ? "set" : "clear")
      << ")\n";
  return 0;
}

}  // namespace cli
