/*
 * Opens the module at the given path and writes its parameter definitions to the stream as
 * indented JSON or as a table.
 */
#include "programs/orbulet/params_command.h"

#include "host/render/effect_instance.h"
#include "programs/orbulet/param_table.h"

namespace cli {

int RunParams(const std::string& module_path, bool as_json, std::ostream& out) {
  host::EffectInstance host(module_path);
  if (as_json) {
    out << ParamsJson(host.definitions()).dump(2) << "\n";
  } else {
    out << ParamsTable(host.definitions());
  }
  return 0;
}

}  // namespace cli
