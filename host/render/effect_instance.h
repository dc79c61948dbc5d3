// One effect as a host drives it, from opening to the frames of a scene.
// Opening is the host core's ModuleInstance: the module loaded into a
// session of its own, then sent global set-up and parameter set-up. A scene
// applied to it gives the layer, the parameter values and the composition; a
// frame rendered from it takes that frame's own layer when the scene's input
// changes over time (an image sequence, a video), so that every program that
// renders frame N of a scene renders the same picture. Programs and tests
// open and render through this instead of driving a session by hand.
//
//   host::EffectInstance effect(module_path);       // throws RenderError
//   const host::Scene scene = host::LoadScene(file, effect.definitions());
//   effect.ApplyScene(scene);
//   host::RenderSettings settings = scene.render;   // depth, region, path...
//   const host::FrameResult result = effect.RenderFrame(12, settings);
//   host::CheckFrame(result, 12);                   // throws RenderError
#pragma once

#include <cstdint>

#include "host/core/session/module_instance.h"
#include "host/scene/scene.h"

namespace host {

// The worlds the effect makes itself in each render, through the host's
// world suite: its field buffer, one 8-bit world the size of its output
// (at most the frame's, width x height).
std::uint64_t EffectWorldBytes(A_long width, A_long height);

class EffectInstance : public ModuleInstance {
 public:
  // As ModuleInstance opens the module: throws RenderError when it cannot.
  using ModuleInstance::ModuleInstance;

  // Gives the effect the scene's layer, parameter values (clamped by the
  // store) and composition. The session points into the scene's
  // composition, so the scene must outlive the renders.
  void ApplyScene(const Scene& scene);
  // The scene applied last; null before ApplyScene.
  const Scene* scene() const { return scene_; }
  // Whether frames of the applied scene have layers of their own, so that
  // RenderFrame changes the session's layer: such an instance renders one
  // frame at a time (a frame loop gives each worker its own instance).
  bool LayerChangesPerFrame() const { return scene_ != nullptr && scene_->layer_of_frame; }

  // Frame `frame` of the applied scene at `settings` (usually the scene's
  // render section, with the caller's region, depth or path): the frame's own
  // layer is set first when the scene's input changes over time. The
  // module's error is in the result (see CheckFrame). Thread-safe for
  // concurrent calls unless LayerChangesPerFrame(). Throws ImageFileError
  // when the frame's layer cannot be read.
  FrameResult RenderFrame(int frame, const RenderSettings& settings);

 private:
  const Scene* scene_ = nullptr;
};

}  // namespace host
