// Loading an effect module the way a host does: open the library and find its
// one exported entry point, MainEntry. dlopen on POSIX systems
// (module_loader_posix.cpp), LoadLibrary on Windows (module_loader_windows.cpp).
#pragma once

#include <stdexcept>
#include <string>

#include "sdk/effect_api.h"

namespace host {

class ModuleLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedModule {
 public:
  // Loads the file at `path`, relative to the current directory even
  // without a slash (never a library of that name from the system's search
  // path). Throws ModuleLoadError naming the path: when the file does not
  // exist, is no complete shared library (module_file_check.h), cannot be
  // loaded (with the loader's reason), or exports no MainEntry.
  explicit LoadedModule(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  PF_EntryFunc entry() const { return entry_; }
  const std::string& path() const { return path_; }
  // The loader's handle: dlopen's, or the HMODULE on Windows (where a host
  // also reads the module's resources through it).
  void* native_handle() const { return handle_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  PF_EntryFunc entry_ = nullptr;
};

}  // namespace host
