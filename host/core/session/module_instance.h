// One instance of the module, opened the way every host opens it before
// anything else: loaded into a session of its own, then sent global set-up
// and parameter set-up, any failure reported as a RenderError. It knows no
// scenes and no files, so that a host adapter linking the host core alone
// (the frei0r filter, which lives inside an editor's process) opens and
// renders exactly as the render layer does, which builds its EffectInstance
// on it.
//
//   host::ModuleInstance effect(module_path);             // throws RenderError
//   effect.session().SetComposition(&composition, 0);
//   effect.session().params().SetValue(index, value);
//   host::RenderSettings settings;                        // depth, region, path, rate
//   host::FrameResult result = effect.RenderLayer(std::move(layer), time, settings);
//   host::CheckFrame(result, frame);                      // throws RenderError
//   ... result.frame, the layer-sized picture, into the caller's buffer
#pragma once

#include <memory>
#include <string>

#include "host/core/session/module_loader.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/render_error.h"
#include "host/core/session/session.h"

namespace host {

class ParallelFor;

class ModuleInstance {
 public:
  // Loads the module file. Throws RenderError naming the path when it cannot
  // be loaded (cause kResources) or answers either set-up command with an
  // error. `runner` runs the session's pixel rows from the first command on;
  // null: one thread, set-up iterating no pixels (a render then gives the
  // session its runner).
  explicit ModuleInstance(const std::string& module_path,
                          std::shared_ptr<const ParallelFor> runner = nullptr);
  // Another instance of a module already loaded (instances of one module
  // share its code, each with its own parameter values).
  explicit ModuleInstance(std::shared_ptr<const LoadedModule> module,
                          std::shared_ptr<const ParallelFor> runner = nullptr);
  // A module linked into this program (its MainEntry), called `name` in
  // messages: for tests whose module is built with the test's sanitizers.
  ModuleInstance(PF_EntryFunc entry, const std::string& name,
                 std::shared_ptr<const ParallelFor> runner = nullptr);
  ModuleInstance(const ModuleInstance&) = delete;
  ModuleInstance& operator=(const ModuleInstance&) = delete;

  Session& session() { return *session_; }
  const Session& session() const { return *session_; }
  // The loaded module (null for a linked one): for more instances of it.
  const std::shared_ptr<const LoadedModule>& module() const { return module_; }
  const ParamDefinitions& definitions() const { return definitions_; }
  // out_flags as global set-up left it (whether the module wants the
  // update-controls command after each change, for one).
  A_long global_out_flags() const { return global_out_flags_; }
  // out_flags2 as global set-up left it: where the dynamic-flags query starts.
  A_long global_out_flags2() const { return global_out_flags2_; }
  // my_version as global set-up wrote it (PF_VERSION's encoding).
  A_u_long module_version() const { return module_version_; }

  // The frame at `time` (in units of settings.rate) with `layer` as the
  // effect's layer, by the settings' path, depth and region; the module's
  // error is in the result (see CheckFrame). The layer stays the session's
  // until the next one. Not for concurrent calls: each sets the layer.
  FrameResult RenderLayer(OwnedWorld layer, A_long time, const RenderSettings& settings);

 private:
  void SetUp(const std::string& name, std::shared_ptr<const ParallelFor> runner);

  std::shared_ptr<const LoadedModule> module_;
  std::unique_ptr<Session> session_;
  ParamDefinitions definitions_;
  A_long global_out_flags_ = 0;
  A_long global_out_flags2_ = 0;
  A_u_long module_version_ = 0;
};

// Throws RenderError "frame N: the module returned error E" unless the
// module rendered the frame (cause kResources when it ran out of memory).
void CheckFrame(const FrameResult& result, int frame);

}  // namespace host
