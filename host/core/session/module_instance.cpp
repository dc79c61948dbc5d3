/*
 * Opens an effect module in a session of its own and renders callers' layers through it. The three
 * constructors differ only in where the code comes from (a path, a module already loaded, a linked
 * entry point) and meet in SetUp, which sends the two set-up commands and keeps what they
 * answered. RenderLayer hands the module's error back in the result, and CheckFrame turns such an
 * error into an exception.
 */
#include "host/core/session/module_instance.h"

#include <utility>

#include "host/core/pixels/parallel_for.h"

namespace host {
namespace {

// Only ModuleLoadError is translated; other exceptions, such as std::bad_alloc, pass through as
// they are.
std::shared_ptr<const LoadedModule> Load(const std::string& module_path) {
  try {
    return std::make_shared<const LoadedModule>(module_path);
  } catch (const ModuleLoadError& error) {
    throw RenderError(error.what(), RenderError::Cause::kResources);
  }
}

}  // namespace

ModuleInstance::ModuleInstance(const std::string& module_path,
                               std::shared_ptr<const ParallelFor> runner)
    : ModuleInstance(Load(module_path), std::move(runner)) {}

// The session is built from the member module_, since the parameter has been moved from by then.
// That needs module_ declared before session_, an order that also destroys the session while this
// instance still holds the library.
ModuleInstance::ModuleInstance(std::shared_ptr<const LoadedModule> module,
                               std::shared_ptr<const ParallelFor> runner)
    : module_(std::move(module)), session_(std::make_unique<Session>(module_)) {
  SetUp(module_->path(), std::move(runner));
}

ModuleInstance::ModuleInstance(PF_EntryFunc entry, const std::string& name,
                               std::shared_ptr<const ParallelFor> runner)
    : session_(std::make_unique<Session>(entry)) {
  SetUp(name, std::move(runner));
}

void ModuleInstance::SetUp(const std::string& name, std::shared_ptr<const ParallelFor> runner) {
  // Before the first command, which would otherwise start the default pool.
  session_->SetParallelFor(runner ? std::move(runner) : MakeParallelFor(1));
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
  // Read only now, because the module declares its parameters while it answers parameter set-up.
  definitions_ = session_->params().definitions();
}

FrameResult ModuleInstance::RenderLayer(OwnedWorld layer, A_long time,
                                        const RenderSettings& settings) {
  session_->SetInputLayer(std::move(layer));
  return session_->RenderFrame(time, settings);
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
