/*
 * Loads a scene once into a module session, then renders its frames on request with the depth and
 * path chosen per call.
 */
#include "programs/windows_test_host/flat_render.h"

#include <utility>

#include "host/core/pixels/parallel_for.h"

namespace test_host {

FlatSceneRender::FlatSceneRender(std::shared_ptr<const host::LoadedModule> module,
                                 const std::filesystem::path& file)
    : scene_(flat_scene::ReadFlatScene(file)),
      composition_(flat_scene::MakeComposition(scene_)),
      // The renders' rows on the default pool, as a session takes it.
      effect_(std::move(module), host::MakeDefaultParallelFor()) {
  host::Session& session = effect_.session();
  flat_scene::ApplyParams(scene_, session.params());
  session.SetInputLayer(scene_.layer.Clone());
  // The session is given the address of composition_, which is declared before effect_ and so is
  // destroyed after it.
  session.SetComposition(&composition_, 0);
}

host::FrameResult FlatSceneRender::Render(A_long frame, host::Depth depth, host::RenderPath path) {
  // A copy, so that one call's depth and path do not carry over to the next.
  host::RenderSettings settings = scene_.render;
  settings.depth = depth;
  settings.path = path;
  return effect_.session().RenderFrame(host::TimeOfFrame(frame, settings.rate), settings);
}

}  // namespace test_host
