#include "scene_command.h"

#include "demo_scene.h"
#include "effect_host.h"
#include "standalone/scene/scene_edits.h"
#include "standalone/scene/scene_error.h"
#include "standalone/scene/scene_template.h"

namespace cli {

int RunSceneTemplate(const std::string& module_path, const std::optional<std::string>& size,
                     std::ostream& out) {
  EffectHost host(module_path);
  long long width = kDemoWidth;
  long long height = kDemoHeight;
  if (size) {
    // The size's checks and message are those of render --size.
    nlohmann::json sized = nlohmann::json::object();
    try {
      standalone::ApplySceneEdits(sized, {{}, size}, host.definitions());
    } catch (const standalone::SceneError& error) {
      throw CommandError(error.what());
    }
    width = sized["width"].get<long long>();
    height = sized["height"].get<long long>();
  }
  out << standalone::SceneTemplate(host.definitions(), width, height).dump(2) << "\n";
  return 0;
}

}  // namespace cli
