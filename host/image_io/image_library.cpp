#include "host/image_io/image_library.h"

#include <cstring>
#include <mutex>
#include <string>

#include "host/files/companion_library.h"
#include "host/image_io/image_file_error.h"

namespace host {
namespace {

const ImageLibrary* Load() {
  void* symbol = nullptr;
  try {
    symbol = LoadCompanionEntry(kImageLibraryFileName, kImageLibraryEntry);
  } catch (const CompanionLibraryError& error) {
    throw ImageFileError(std::string("the image library: ") + error.what());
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
