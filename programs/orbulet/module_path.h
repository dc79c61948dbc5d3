// Where the orbulet command finds the effect module when --module is not
// given: the module is built beside the executable (both land in
// build/<preset>/bin/), so the default is the module file in the directory
// of the running executable.
#pragma once

#include <filesystem>

namespace cli {

// File name of the module the build puts beside the command.
inline constexpr const char* kModuleFileName = "VQOrbulet.so";

// The module beside the running executable (resolved through
// /proc/self/exe, so it works whatever the current directory is).
std::filesystem::path DefaultModulePath();

}  // namespace cli
