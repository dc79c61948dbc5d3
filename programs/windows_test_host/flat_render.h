// A flat scene opened as the Windows test host renders it, with the host
// core alone: an instance of the module opened as every host opens it
// (host::ModuleInstance: global and parameter set-up), the
// scene's parameter values, layer and composition. Shared with the Linux
// tests, so that they render what the Windows host renders.
#pragma once

#include <filesystem>
#include <memory>

#include "host/core/composition/composition.h"
#include "host/core/session/module_loader.h"
#include "host/core/session/module_instance.h"
#include "host/flat_scene/flat_scene.h"

namespace test_host {

class FlatSceneRender {
 public:
  // Throws FlatSceneError for a file it cannot read, host::RenderError
  // naming the module when it fails its set-up.
  FlatSceneRender(std::shared_ptr<const host::LoadedModule> module,
                  const std::filesystem::path& file);

  const flat_scene::FlatScene& scene() const { return scene_; }
  // The frame at the scene's own settings with this depth and path.
  host::FrameResult Render(A_long frame, host::Depth depth, host::RenderPath path);

 private:
  flat_scene::FlatScene scene_;
  host::Composition composition_;
  host::ModuleInstance effect_;
};

}  // namespace test_host
