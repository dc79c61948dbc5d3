#include "host/render/effect_instance.h"

#include "host/core/session/module_loader.h"

namespace host {

EffectInstance::EffectInstance(const std::string& module_path) {
  std::shared_ptr<const LoadedModule> module;
  try {
    module = std::make_shared<const LoadedModule>(module_path);
  } catch (const ModuleLoadError& error) {
    throw RenderError(error.what(), RenderError::Cause::kResources);
  }
  session_ = std::make_unique<Session>(std::move(module));
  const CommandResult global = session_->GlobalSetup();
  if (global.error != PF_Err_NONE) {
    throw RenderError("module " + module_path + " failed global set-up with error " +
                      std::to_string(global.error));
  }
  global_out_flags_ = global.out_data.out_flags;
  global_out_flags2_ = global.out_data.out_flags2;
  module_version_ = global.out_data.my_version;
  const CommandResult params = session_->ParamsSetup();
  if (params.error != PF_Err_NONE) {
    throw RenderError("module " + module_path + " failed parameter set-up with error " +
                      std::to_string(params.error));
  }
  definitions_ = session_->params().definitions();
}

}  // namespace host
