// `orbulet preview SCENE`: serves the effect-controls panel for a scene on
// the loopback address and prints its address, token included.
#pragma once

#include <ostream>
#include <string>

namespace preview {

struct PreviewOptions {
  std::string scene;
  std::string out_dir = "out/preview";  // where the panel's range renders go
};

// Serves until the process is stopped. Throws cli::CommandError or
// standalone::SceneError when the module or the scene cannot be loaded.
int RunPreview(const std::string& module_path, const PreviewOptions& options, std::ostream& out);

}  // namespace preview
