#include "host/core/session/module_loader.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <filesystem>

namespace host {
namespace {

// The loader's own text for the last error, without its trailing line break.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace

LoadedModule::LoadedModule(const std::string& path) : path_(path) {
  std::error_code error;
  if (path.find('\0') != std::string::npos) {
    throw ModuleLoadError("effect module path holds a NUL character");
  }
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, error)) {
    throw ModuleLoadError("effect module not found: '" + path + "'");
  }
  // The wide form of the path, so that names outside the ANSI code page load
  // too; errors from the module's own load show in no dialog box.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryW(std::filesystem::absolute(file, error).c_str());
  SetErrorMode(previous_mode);
  if (module == nullptr) {
    throw ModuleLoadError("cannot load effect module '" + path + "': " + LastErrorText());
  }
  const FARPROC symbol = GetProcAddress(module, "MainEntry");
  if (symbol == nullptr) {
    FreeLibrary(module);
    throw ModuleLoadError("effect module '" + path + "' exports no MainEntry");
  }
  handle_ = module;
  // GetProcAddress returns a generic function pointer; the copy turns it into
  // the entry's type without a cast between unrelated function types.
  static_assert(sizeof(entry_) == sizeof(symbol));
  std::memcpy(&entry_, &symbol, sizeof entry_);
}

LoadedModule::~LoadedModule() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

}  // namespace host
