// `orbulet params [--json]`: the module's parameter set.
#pragma once

#include <ostream>
#include <string>

namespace cli {

int RunParams(const std::string& module_path, bool as_json, std::ostream& out);

}  // namespace cli
