// The built frei0r filter loaded as a host loads it: dlopen by path, each
// frei0r function looked up by name. Unloaded when it goes.
#pragma once

#include <dlfcn.h>

namespace orbulet_frei0r::testing {

class LoadedFilter {
 public:
  explicit LoadedFilter(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedFilter() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedFilter(const LoadedFilter&) = delete;
  LoadedFilter& operator=(const LoadedFilter&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  template <typename F>
  F* Get(const char* name) const {
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

}  // namespace orbulet_frei0r::testing
