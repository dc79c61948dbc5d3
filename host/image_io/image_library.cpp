/*
 * Loads the separate image library on first use and hands every caller the same function table.
 */
#include "host/image_io/image_library.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "host/core/pixels/usable_cores.h"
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
  // Copying the bytes avoids a cast from object to function pointer, which C++ supports only
  // conditionally.
  std::memcpy(&entry, &symbol, sizeof entry);
  const ImageLibrary* library = entry();
  library->set_threads(UsableCores());
  return library;
}

std::atomic<bool> library_loaded{false};

}  // namespace

const ImageLibrary& TheImageLibrary() {
  // Loaded once for every thread; a failed load is tried again next time.
  static std::once_flag loaded;
  static const ImageLibrary* library = nullptr;
  std::call_once(loaded, [] {
    library = Load();
    // Set only once Load has returned, so ImageLibraryLoaded() stays false after a failed load,
    // and asking it loads nothing.
    library_loaded = true;
  });
  return *library;
}

bool ImageLibraryLoaded() { return library_loaded; }

}  // namespace host
