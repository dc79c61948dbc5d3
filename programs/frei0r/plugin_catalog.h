// What every instance of the filter shares: the loaded module (opened once
// as the host core opens it, so that each instance is another
// host::ModuleInstance of it), the controls taken from its parameter set-up and the thread pool of the pixel passes
// (one thread per core of the process's CPU set).
// Built once, then only read, so instances on any threads may share it; each
// instance holds it, so it outlives a host's f0r_deinit (MLT calls that
// before destructing its instances).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "programs/frei0r/controls.h"
#include "host/core/session/module_loader.h"
#include "host/core/pixels/parallel_for.h"

namespace orbulet_frei0r {

struct PluginCatalog {
  std::shared_ptr<const host::LoadedModule> module;
  std::vector<Control> controls;
  std::shared_ptr<const host::ParallelFor> rows;
};

// Loads the module and reads its parameters through global and parameter
// set-up. Throws host::RenderError saying why it cannot.
std::shared_ptr<const PluginCatalog> LoadCatalog(const std::filesystem::path& module_file);

}  // namespace orbulet_frei0r
