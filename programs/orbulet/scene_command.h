// `orbulet scene --template [--size WxH]`: prints a scene with every
// parameter at the module's default, to copy and edit.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace cli {

int RunSceneTemplate(const std::string& module_path, const std::optional<std::string>& size,
                     std::ostream& out);

}  // namespace cli
