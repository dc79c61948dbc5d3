// Reading a resource of a loaded Windows module, as a host reads the
// property list before it calls the module.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/session/module_loader.h"

namespace test_host {

inline constexpr int kPiplResourceId = 16000;

// The bytes of resource `id` of type "PIPL". Throws std::runtime_error when
// the module carries none.
std::vector<std::uint8_t> ReadPiplResource(const host::LoadedModule& module, int id);

}  // namespace test_host
