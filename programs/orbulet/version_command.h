// `orbulet --version`: the program's version and the module's, as its
// global set-up reports it, so a bug report or a farm's log names both.
#pragma once

#include <ostream>
#include <string>

namespace cli {

// The program's version, from the build.
extern const char* const kProgramVersion;

// "orbulet 1.9.0" then "module PATH: 1.9.0 (build 1)". Returns 0, or the
// status of the module's load failure after printing the program's line.
int RunVersion(const std::string& module_path, std::ostream& out, std::ostream& err);

}  // namespace cli
