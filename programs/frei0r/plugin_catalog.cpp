#include "programs/frei0r/plugin_catalog.h"

#include <stdexcept>
#include <string>

#include "host/core/session/session.h"
#include "host/core/pixels/usable_cores.h"

namespace orbulet_frei0r {

std::shared_ptr<const PluginCatalog> LoadCatalog(const std::filesystem::path& module_file) {
  auto catalog = std::make_shared<PluginCatalog>();
  catalog->module = std::make_shared<const host::LoadedModule>(module_file.string());
  host::Session session(catalog->module);
  if (const PF_Err error = session.GlobalSetup().error; error != PF_Err_NONE) {
    throw std::runtime_error("module " + module_file.string() +
                             " failed global set-up with error " + std::to_string(error));
  }
  if (const PF_Err error = session.ParamsSetup().error; error != PF_Err_NONE) {
    throw std::runtime_error("module " + module_file.string() +
                             " failed parameter set-up with error " + std::to_string(error));
  }
  catalog->controls = BuildControls(session.params().definitions());
  catalog->rows = host::MakeParallelFor(host::UsableCores());
  return catalog;
}

}  // namespace orbulet_frei0r
