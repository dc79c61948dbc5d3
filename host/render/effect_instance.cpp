/*
 * Applies a scene to the effect's session, then renders its frames by number.
 */
#include "host/render/effect_instance.h"

namespace host {

std::uint64_t EffectWorldBytes(A_long width, A_long height) {
  return OwnedWorld::BytesFor(width, height, Depth::k8);
}

void EffectInstance::ApplyScene(const Scene& scene) {
  host::ApplyScene(scene, session());
  scene_ = &scene;
}

FrameResult EffectInstance::RenderFrame(int frame, const RenderSettings& settings) {
  const A_long time = TimeOfFrame(frame, settings.rate);
  // LayerChangesPerFrame() is false while scene_ is null, so this dereference needs no check.
  if (LayerChangesPerFrame()) return RenderLayer(LayerOfFrame(*scene_, frame), time, settings);
  return session().RenderFrame(time, settings);
}

}  // namespace host
