// Where the orbulet command finds the effect module when --module is not
// given: in a build the module lies beside the executable (both land in
// build/<preset>/bin/); installed, the command is PREFIX/bin/orbulet and
// the module PREFIX/lib/orbulet/VQOrbulet.so. Both are found from the
// running executable's own path, so neither depends on the current
// directory or on where the prefix is.
#pragma once

#include <filesystem>

namespace cli {

// The module beside the running executable (resolved through
// /proc/self/exe) when there is one, else the installed one; the path
// beside the executable when neither exists, for the loader's message.
std::filesystem::path DefaultModulePath();

}  // namespace cli
