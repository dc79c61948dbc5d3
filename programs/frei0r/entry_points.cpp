// The frei0r entry points, the only symbols the filter exports. Each one
// catches everything: an exception must never unwind into a host written
// in C.
//
// The catalog is loaded on first use and kept until the library is
// unloaded. f0r_deinit leaves it alone: MLT calls it before destructing the
// instances it still holds, and GStreamer keeps the parameter names and
// explanations it was given for the life of the process.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "programs/frei0r/filter_instance.h"
#include "programs/frei0r/frei0r_api.h"
#include "programs/frei0r/module_locator.h"
#include "programs/frei0r/plugin_catalog.h"

namespace orbulet_frei0r {
namespace {

void ReportToStderr(const std::string& message) {
  // One call per line, so that lines from several threads do not mix.
  std::fprintf(stderr, "orbulet frei0r filter: %s\n", message.c_str());
}

struct Plugin {
  std::shared_ptr<const PluginCatalog> catalog;
  std::string error;  // why there is no catalog
};

Plugin LoadPlugin() {
  std::string looked;
  for (const std::filesystem::path& candidate : ModuleCandidates(FilterFile())) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
      looked += " " + candidate.string();
      continue;
    }
    try {
      return {LoadCatalog(candidate), {}};
    } catch (const std::exception& failure) {
      return {nullptr, failure.what()};
    }
  }
  return {nullptr, "cannot find the effect module; looked for" + looked};
}

const Plugin& ThePlugin() {
  static const Plugin plugin = [] {
    try {
      return LoadPlugin();
    } catch (const std::exception& failure) {
      return Plugin{nullptr, failure.what()};
    }
  }();
  return plugin;
}

FilterInstance* AsInstance(f0r_instance_t instance) {
  return static_cast<FilterInstance*>(instance);
}

}  // namespace
}  // namespace orbulet_frei0r

using orbulet_frei0r::AsInstance;
using orbulet_frei0r::ThePlugin;

int f0r_init() {
  const auto& plugin = ThePlugin();
  if (!plugin.catalog) {
    orbulet_frei0r::ReportToStderr(plugin.error);
    return 0;
  }
  return 1;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) {
    return;
  }
  const auto& plugin = ThePlugin();
  info->name = "orbulet";
  info->author = "VQ Orbulet";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = ORBULET_VERSION_MAJOR;
  info->minor_version = ORBULET_VERSION_MINOR;
  info->num_params = plugin.catalog ? static_cast<int>(plugin.catalog->controls.size()) : 0;
  info->explanation =
      "Turns the frame into blobby metal particles that merge into one lit surface showing the "
      "frame refracted through it; transparent outside the blobs";
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (info == nullptr) {
    return;
  }
  const auto& plugin = ThePlugin();
  if (!plugin.catalog || param_index < 0 ||
      static_cast<std::size_t>(param_index) >= plugin.catalog->controls.size()) {
    *info = {"(none)", F0R_PARAM_DOUBLE, "no such parameter"};
    return;
  }
  const orbulet_frei0r::Control& control =
      plugin.catalog->controls[static_cast<std::size_t>(param_index)];
  *info = {control.name.c_str(), control.f0r_type, control.explanation.c_str()};
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  try {
    const auto& plugin = ThePlugin();
    if (!plugin.catalog) {
      orbulet_frei0r::ReportToStderr(plugin.error);
      return nullptr;
    }
    return new orbulet_frei0r::FilterInstance(plugin.catalog, width, height,
                                              orbulet_frei0r::ReportToStderr);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
    return nullptr;
  }
}

void f0r_destruct(f0r_instance_t instance) { delete AsInstance(instance); }

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr) {
    return;
  }
  try {
    AsInstance(instance)->SetParam(param_index, param);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
  }
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr) {
    return;
  }
  try {
    AsInstance(instance)->GetParam(param_index, param);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
  }
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                uint32_t* outframe) {
  if (instance == nullptr) {
    return;
  }
  try {
    AsInstance(instance)->Update(time, inframe, outframe);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
  }
}

// For hosts that drive every plug-in through the two-input form: a filter
// uses the first input only.
void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                 const uint32_t* /*inframe2*/, const uint32_t* /*inframe3*/,
                 uint32_t* outframe) {
  f0r_update(instance, time, inframe1, outframe);
}
