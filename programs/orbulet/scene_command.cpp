/*
 * Prints a starter scene as JSON, built from the loaded module's parameter definitions, at the
 * demo size unless another is given. A given size is first applied to an empty scene, and the
 * checked width and height are read back from it.
 */
#include "programs/orbulet/scene_command.h"

#include "programs/orbulet/command_error.h"
#include "programs/orbulet/demo_scene.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene_edits.h"
#include "host/scene/scene_error.h"
#include "host/scene/scene_template.h"

namespace cli {

int RunSceneTemplate(const std::string& module_path, const std::optional<std::string>& size,
                     std::ostream& out) {
  host::EffectInstance host(module_path);
  long long width = kDemoWidth;
  long long height = kDemoHeight;
  if (size) {
    // The size's checks and message are those of render --size.
    nlohmann::json sized = nlohmann::json::object();
    // A refused size leaves as a CommandError before anything is written to out.
    try {
      host::ApplySceneEdits(sized, {{}, size}, host.definitions());
    } catch (const host::SceneError& error) {
      throw CommandError(error.what());
    }
    width = sized["width"].get<long long>();
    height = sized["height"].get<long long>();
  }
  out << host::SceneTemplate(host.definitions(), width, height).dump(2) << "\n";
  return 0;
}

}  // namespace cli
