/*
 * Loads the module and runs the two set-up commands in their required order, keeping the flags and
 * parameter definitions they yield; a load failure or an error answer leaves the constructor as a
 * CommandError.
 */
#include "programs/orbulet/effect_host.h"

#include "host/core/session/module_loader.h"

namespace cli {

EffectHost::EffectHost(const std::string& module_path) {
  std::shared_ptr<const host::LoadedModule> module;
  try {
    module = std::make_shared<const host::LoadedModule>(module_path);
  } catch (const host::ModuleLoadError& error) {
    throw CommandError(error.what());
  }
  // The session takes over this reference to the module.
  session_ = std::make_unique<host::Session>(std::move(module));
  const host::CommandResult global = session_->GlobalSetup();
  if (global.error != PF_Err_NONE) {
    throw CommandError("module " + module_path + " failed global set-up with error " +
                       std::to_string(global.error));
  }
  global_out_flags_ = global.out_data.out_flags;
  global_out_flags2_ = global.out_data.out_flags2;
  const host::CommandResult params = session_->ParamsSetup();
  if (params.error != PF_Err_NONE) {
    throw CommandError("module " + module_path + " failed parameter set-up with error " +
                       std::to_string(params.error));
  }
  // The definitions are read only here, since parameter set-up has to succeed first.
  definitions_ = session_->params().definitions();
}

}  // namespace cli
