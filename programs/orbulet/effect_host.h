// The module loaded into a host session, after the commands a
// host sends before anything else: global set-up, then parameter set-up.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/core/session/session.h"

namespace cli {

// A failure the command reports to the user (and exits non-zero on).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EffectHost {
 public:
  // Throws CommandError naming the path when the module cannot be loaded or
  // answers either set-up command with an error.
  explicit EffectHost(const std::string& module_path);

  host::Session& session() { return *session_; }
  const host::ParamDefinitions& definitions() const { return definitions_; }
  // out_flags as global set-up left it (whether the module wants the
  // update-controls command after each change, for one).
  A_long global_out_flags() const { return global_out_flags_; }
  // out_flags2 as global set-up left it: where the dynamic-flags query starts.
  A_long global_out_flags2() const { return global_out_flags2_; }

 private:
  std::unique_ptr<host::Session> session_;
  host::ParamDefinitions definitions_;
  A_long global_out_flags_ = 0;
  A_long global_out_flags2_ = 0;
};

}  // namespace cli
