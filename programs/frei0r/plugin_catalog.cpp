/*
 * Opens the module through a temporary instance and gathers what the filter's instances share.
 */
#include "programs/frei0r/plugin_catalog.h"

#include "host/core/pixels/usable_cores.h"
#include "host/core/session/module_instance.h"

namespace orbulet_frei0r {

std::shared_ptr<const PluginCatalog> LoadCatalog(const std::filesystem::path& module_file) {
  auto catalog = std::make_shared<PluginCatalog>();
  const host::ModuleInstance opened(module_file.string());
  // The catalog's own shared pointer keeps the module after `opened` ends with this function.
  catalog->module = opened.module();
  catalog->controls = BuildControls(opened.definitions());
  catalog->rows = host::MakeParallelFor(host::UsableCores());
  return catalog;
}

}  // namespace orbulet_frei0r
