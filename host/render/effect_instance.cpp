#include "host/render/effect_instance.h"

#include "host/core/pixels/parallel_for.h"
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
  SetUp(module_path);
}

EffectInstance::EffectInstance(PF_EntryFunc entry, const std::string& name)
    : session_(std::make_unique<Session>(entry)) {
  SetUp(name);
}

void EffectInstance::SetUp(const std::string& name) {
  // Set-up and the parameter commands iterate no pixels: no thread pool is
  // started for them (a render gives the session its runner).
  session_->SetParallelFor(MakeParallelFor(1));
  const CommandResult global = session_->GlobalSetup();
  if (global.error != PF_Err_NONE) {
    throw RenderError("module " + name + " failed global set-up with error " +
                      std::to_string(global.error));
  }
  global_out_flags_ = global.out_data.out_flags;
  global_out_flags2_ = global.out_data.out_flags2;
  module_version_ = global.out_data.my_version;
  const CommandResult params = session_->ParamsSetup();
  if (params.error != PF_Err_NONE) {
    throw RenderError("module " + name + " failed parameter set-up with error " +
                      std::to_string(params.error));
  }
  definitions_ = session_->params().definitions();
}

void EffectInstance::ApplyScene(const Scene& scene) {
  host::ApplyScene(scene, *session_);
  scene_ = &scene;
}

FrameResult EffectInstance::RenderFrame(int frame, const RenderSettings& settings) {
  if (LayerChangesPerFrame()) session_->SetInputLayer(LayerOfFrame(*scene_, frame));
  return session_->RenderFrame(TimeOfFrame(frame, settings.rate), settings);
}

void CheckFrame(const FrameResult& result, int frame) {
  if (result.error != PF_Err_NONE) {
    throw RenderError("frame " + std::to_string(frame) + ": the module returned error " +
                          std::to_string(result.error),
                      result.error == PF_Err_OUT_OF_MEMORY ? RenderError::Cause::kResources
                                                           : RenderError::Cause::kFault);
  }
}

}  // namespace host
