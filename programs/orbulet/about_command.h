// `orbulet about`: the module's About text.
#pragma once

#include <ostream>
#include <string>

namespace cli {

// The About message with each carriage return (the host's line break)
// shown as a line break.
std::string AboutText(const std::string& module_path);

int RunAbout(const std::string& module_path, std::ostream& out);

}  // namespace cli
