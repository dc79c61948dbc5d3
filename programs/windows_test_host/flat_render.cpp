#include "programs/windows_test_host/flat_render.h"

#include <stdexcept>
#include <utility>

namespace test_host {

FlatSceneRender::FlatSceneRender(std::shared_ptr<const host::LoadedModule> module,
                                 const std::filesystem::path& file)
    : scene_(flat_scene::ReadFlatScene(file)),
      composition_(flat_scene::MakeComposition(scene_)),
      session_(std::move(module)) {
  if (session_.GlobalSetup().error != PF_Err_NONE || session_.ParamsSetup().error != PF_Err_NONE) {
    throw std::runtime_error(file.string() + ": the module failed its set-up");
  }
  flat_scene::ApplyParams(scene_, session_.params());
  session_.SetInputLayer(scene_.layer.Clone());
  session_.SetComposition(&composition_, 0);
}

host::FrameResult FlatSceneRender::Render(A_long frame, host::Depth depth, host::RenderPath path) {
  host::RenderSettings settings = scene_.render;
  settings.depth = depth;
  settings.path = path;
  return session_.RenderFrame(host::TimeOfFrame(frame, settings.rate), settings);
}

}  // namespace test_host
