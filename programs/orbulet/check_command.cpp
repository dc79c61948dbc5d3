#include "programs/orbulet/check_command.h"

#include "host/render/effect_instance.h"
#include "host/scene/scene_check.h"
#include "programs/orbulet/exit_status.h"

namespace cli {

int RunCheck(const std::string& module_path, const std::string& scene,
             const host::SceneEdits& edits, std::ostream& out, std::ostream& err) {
  host::EffectInstance host(module_path);
  const host::SceneReport report = host::CheckSceneFile(scene, host.definitions(), edits);
  for (const std::string& problem : report.problems) {
    err << "error: " << problem << "\n";
  }
  for (const std::string& warning : report.warnings) {
    err << "warning: " << warning << "\n";
  }
  if (!report.problems.empty()) {
    err << scene << ": " << report.problems.size()
        << (report.problems.size() == 1 ? " problem" : " problems") << "; nothing would render\n";
    return kExitCannotRender;
  }
  out << scene << ": ok" << (report.warnings.empty() ? "" : " (with the warnings above)") << "\n";
  return 0;
}

}  // namespace cli
