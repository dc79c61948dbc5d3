/*
 * Finds, loads and locks the resource, each step running only if the one before succeeded, so a
 * single null test covers all three.
 */
#include "programs/windows_test_host/module_resource.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>
#include <string>

namespace test_host {

std::vector<std::uint8_t> ReadPiplResource(const host::LoadedModule& module, int id) {
  const auto handle = static_cast<HMODULE>(module.native_handle());
  const HRSRC info = FindResourceA(handle, MAKEINTRESOURCEA(id), "PIPL");
  const HGLOBAL loaded = info != nullptr ? LoadResource(handle, info) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) {
    throw std::runtime_error(module.path() + " carries no PIPL resource " + std::to_string(id) +
                             " (error " + std::to_string(GetLastError()) + ")");
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The locked pointer refers to memory belonging to the loaded module, so the bytes are copied
  // out and the result can outlive it.
  return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(handle, info));
}

}  // namespace test_host
