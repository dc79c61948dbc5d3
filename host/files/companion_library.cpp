/*
 * Finds a shared object from the location of the code itself, not from the working directory, then
 * opens it and looks up one exported entry. Either step of the loading throws with the path it
 * tried.
 */
#include "host/files/companion_library.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace host {
namespace {

// The folder of the program or shared object holding this code.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CompanionLibraryPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  // Resolves symbolic links, so a program started through a link looks beside its real file.
  const std::filesystem::path own = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path() : own.parent_path();
}

}  // namespace

std::filesystem::path CompanionLibraryPath(const char* file_name) {
  const std::filesystem::path folder = OwnFolder();
  const std::filesystem::path built = folder / file_name;
  const std::filesystem::path installed =
      (folder / ORBULET_LIBRARY_DIR_FROM_BIN / file_name).lexically_normal();
  std::error_code error;
  // The installed path is chosen only when it alone exists. With neither present the built path is
  // returned, and so is the one a load error names.
  return std::filesystem::exists(built, error) || !std::filesystem::exists(installed, error)
             ? built
             : installed;
}

void* LoadCompanionEntry(const char* file_name, const char* entry) {
  const std::filesystem::path path = CompanionLibraryPath(file_name);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw CompanionLibraryError("cannot load " + path.string() + ": " +
                                (reason != nullptr ? reason : "unknown reason"));
  }
  void* symbol = dlsym(handle, entry);
  if (symbol == nullptr) {
    throw CompanionLibraryError(path.string() + " exports no " + entry);
  }
  return symbol;
}

}  // namespace host
