// `orbulet preview SCENE`: serves the effect-controls panel for a scene on
// the loopback address and prints its address, token included.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/core/pixels/parallel_for.h"

namespace preview {

struct PreviewOptions {
  std::string scene;
  std::string out_dir = "out/preview";  // where the panel's range renders go
  // The runner of the pixel rows on every hardware thread: the program's
  // choice, as for `orbulet render`.
  std::function<std::unique_ptr<host::ParallelFor>(int threads)> make_runner =
      &host::MakeParallelFor;
};

// Serves until the process is stopped. Throws cli::CommandError or
// host::SceneError when the module or the scene cannot be loaded.
int RunPreview(const std::string& module_path, const PreviewOptions& options, std::ostream& out);

}  // namespace preview
