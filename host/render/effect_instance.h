// One effect as a host drives it, from opening to the frames of a scene.
// Opening does what every host does before anything else: the module is
// loaded into a session of its own, then sent global set-up and parameter
// set-up. A scene applied to it gives the layer, the parameter values and
// the composition; a frame rendered from it takes that frame's own layer
// when the scene's input changes over time (an image sequence, a video), so
// that every program that renders frame N of a scene renders the same
// picture. Programs and tests open and render through this instead of
// driving a session by hand.
//
//   host::EffectInstance effect(module_path);       // throws RenderError
//   const host::Scene scene = host::LoadScene(file, effect.definitions());
//   effect.ApplyScene(scene);
//   host::RenderSettings settings = scene.render;   // depth, region, path...
//   const host::FrameResult result = effect.RenderFrame(12, settings);
//   host::CheckFrame(result, 12);                   // throws RenderError
#pragma once

#include <memory>
#include <string>

#include "host/core/session/session.h"
#include "host/render/render_error.h"
#include "host/scene/scene.h"

namespace host {

class EffectInstance {
 public:
  // Loads the module file. Throws RenderError naming the path when it cannot
  // be loaded (cause kResources) or answers either set-up command with an
  // error.
  explicit EffectInstance(const std::string& module_path);
  // A module linked into this program (its MainEntry), called `name` in
  // messages: for tests whose module is built with the test's sanitizers.
  EffectInstance(PF_EntryFunc entry, const std::string& name);
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  Session& session() { return *session_; }
  const Session& session() const { return *session_; }
  const ParamDefinitions& definitions() const { return definitions_; }
  // out_flags as global set-up left it (whether the module wants the
  // update-controls command after each change, for one).
  A_long global_out_flags() const { return global_out_flags_; }
  // out_flags2 as global set-up left it: where the dynamic-flags query starts.
  A_long global_out_flags2() const { return global_out_flags2_; }
  // my_version as global set-up wrote it (PF_VERSION's encoding).
  A_u_long module_version() const { return module_version_; }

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
  void SetUp(const std::string& name);

  std::unique_ptr<Session> session_;
  ParamDefinitions definitions_;
  A_long global_out_flags_ = 0;
  A_long global_out_flags2_ = 0;
  A_u_long module_version_ = 0;
  const Scene* scene_ = nullptr;
};

// Throws RenderError "frame N: the module returned error E" unless the
// module rendered the frame (cause kResources when it ran out of memory).
void CheckFrame(const FrameResult& result, int frame);

}  // namespace host
