// The module opened the way every host opens it: loaded into a session of
// its own, then the commands a host sends before anything else, global
// set-up and parameter set-up. Programs and tests open the effect through
// this, so that each starts from the same state.
#pragma once

#include <memory>
#include <string>

#include "host/core/session/session.h"
#include "host/render/render_error.h"

namespace host {

class EffectInstance {
 public:
  // Throws RenderError naming the path when the module cannot be loaded
  // (cause kResources) or answers either set-up command with an error.
  explicit EffectInstance(const std::string& module_path);

  Session& session() { return *session_; }
  const ParamDefinitions& definitions() const { return definitions_; }
  // out_flags as global set-up left it (whether the module wants the
  // update-controls command after each change, for one).
  A_long global_out_flags() const { return global_out_flags_; }
  // out_flags2 as global set-up left it: where the dynamic-flags query starts.
  A_long global_out_flags2() const { return global_out_flags2_; }
  // my_version as global set-up wrote it (PF_VERSION's encoding).
  A_u_long module_version() const { return module_version_; }

 private:
  std::unique_ptr<Session> session_;
  ParamDefinitions definitions_;
  A_long global_out_flags_ = 0;
  A_long global_out_flags2_ = 0;
  A_u_long module_version_ = 0;
};

}  // namespace host
