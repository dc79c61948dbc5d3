#include "host/core/session/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "host/core/session/internal/module_file_check.h"

namespace host {

LoadedModule::LoadedModule(const std::string& path) : path_(path) {
  std::error_code error;
  if (path.find('\0') != std::string::npos) {
    throw ModuleLoadError("effect module path holds a NUL character");
  }
  if (!std::filesystem::is_regular_file(path, error)) {
    throw ModuleLoadError("effect module not found: '" + path + "'");
  }
  if (const std::string problem = ModuleFileProblem(path); !problem.empty()) {
    throw ModuleLoadError("cannot load effect module '" + path + "': " + problem);
  }
  // dlopen searches the system's library path for a name without a slash;
  // the file checked above is the one to load.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    throw ModuleLoadError("cannot load effect module '" + path + "': " + error.message());
  }
  handle_ = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw ModuleLoadError("cannot load effect module '" + path + "': " +
                          (reason != nullptr ? reason : "unknown reason"));
  }
  dlerror();
  void* symbol = dlsym(handle_, "MainEntry");
  if (symbol == nullptr) {
    dlclose(handle_);
    throw ModuleLoadError("effect module '" + path + "' exports no MainEntry");
  }
  // POSIX guarantees that a data pointer from dlsym converts to a function
  // pointer; the copy avoids a cast between the two kinds.
  static_assert(sizeof(entry_) == sizeof(symbol));
  std::memcpy(&entry_, &symbol, sizeof entry_);
}

LoadedModule::~LoadedModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace host
