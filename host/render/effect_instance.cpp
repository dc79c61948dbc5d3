#include "host/render/effect_instance.h"

namespace host {

void EffectInstance::ApplyScene(const Scene& scene) {
  host::ApplyScene(scene, session());
  scene_ = &scene;
}

FrameResult EffectInstance::RenderFrame(int frame, const RenderSettings& settings) {
  const A_long time = TimeOfFrame(frame, settings.rate);
  if (LayerChangesPerFrame()) return RenderLayer(LayerOfFrame(*scene_, frame), time, settings);
  return session().RenderFrame(time, settings);
}

}  // namespace host
