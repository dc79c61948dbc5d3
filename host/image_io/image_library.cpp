#include "host/image_io/image_library.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <system_error>

#include "host/image_io/image_file_error.h"

namespace host {
namespace {

// The folder of the program (or shared object) this code is linked into.
std::filesystem::path OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&TheImageLibrary), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  const std::filesystem::path own = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path() : own.parent_path();
}

std::filesystem::path LibraryPath() {
  const std::filesystem::path folder = OwnFolder();
  const std::filesystem::path built = folder / kImageLibraryFileName;
  const std::filesystem::path installed =
      (folder / ORBULET_LIBRARY_DIR_FROM_BIN / kImageLibraryFileName).lexically_normal();
  std::error_code error;
  return std::filesystem::exists(built, error) || !std::filesystem::exists(installed, error)
             ? built
             : installed;
}

const ImageLibrary* Load() {
  const std::filesystem::path path = LibraryPath();
  // Never unloaded: the table's functions stay valid until the program ends.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw ImageFileError("cannot load the image library " + path.string() + ": " +
                         (reason != nullptr ? reason : "unknown reason"));
  }
  void* symbol = dlsym(handle, kImageLibraryEntry);
  if (symbol == nullptr) {
    throw ImageFileError("the image library " + path.string() + " exports no " +
                         kImageLibraryEntry);
  }
  const ImageLibrary* (*entry)() = nullptr;
  static_assert(sizeof(entry) == sizeof(symbol));
  std::memcpy(&entry, &symbol, sizeof entry);
  return entry();
}

}  // namespace

const ImageLibrary& TheImageLibrary() {
  // Loaded once for every thread; a failed load is tried again next time.
  static std::once_flag loaded;
  static const ImageLibrary* library = nullptr;
  std::call_once(loaded, [] { library = Load(); });
  return *library;
}

}  // namespace host
