// The frei0r entry points, the only symbols the filter exports. Each one
// catches everything: an exception must never unwind into a host written
// in C.
//
// The catalog is loaded on first use and kept until the library is
// unloaded. f0r_deinit leaves it alone: MLT calls it before destructing the
// instances it still holds, and GStreamer keeps the parameter names and
// explanations it was given for the life of the process.
//
// A filter without its module (a copy placed where none of the module's
// folders is found) still loads and constructs instances: they pass frames
// through and say once where the filter looked, so that a host shows the
// clip as it is rather than failing the clip or writing empty frames.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <filesystem>
#include <string>
#include <system_error>

#include "programs/frei0r/calling_host.h"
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
  return {nullptr, "cannot find the effect module; looked for" + looked +
                       " (the filter looks beside itself, where an install puts the module and in "
                       "the install folders; link the filter rather than copying it)"};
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

// What the host holds: a filter instance, or without a module the frame
// size alone.
struct Instance {
  std::unique_ptr<FilterInstance> filter;
  A_long width = 0;
  A_long height = 0;
  std::once_flag said;
};

Instance* AsInstance(f0r_instance_t instance) { return static_cast<Instance*>(instance); }

// Frames through unchanged, in the calling host's row layout.
void PassThrough(Instance& instance, const uint32_t* inframe, uint32_t* outframe,
                 const void* caller) {
  std::call_once(instance.said, [] {
    ReportToStderr(ThePlugin().error + "; frames pass through unchanged");
  });
  if (inframe == nullptr || inframe == outframe) {
    return;
  }
  const RowLayout layout = RowLayoutOf(IdentifyCaller(caller), instance.width);
  const A_long stride = layout.stride.value_or(instance.width);
  for (A_long y = 0; y < instance.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * stride;
    std::memcpy(outframe + start, inframe + start, static_cast<std::size_t>(instance.width) * 4);
  }
}

void Update(f0r_instance_t handle, double time, const uint32_t* inframe, uint32_t* outframe,
            const void* caller) {
  if (handle == nullptr) {
    return;
  }
  Instance& instance = *AsInstance(handle);
  try {
    if (!instance.filter) {
      PassThrough(instance, inframe, outframe, caller);
      return;
    }
    instance.filter->Update(time, inframe, outframe, instance.filter->Caller(caller));
  } catch (const std::exception& failure) {
    ReportToStderr(failure.what());
  }
}

}  // namespace
}  // namespace orbulet_frei0r

using orbulet_frei0r::AsInstance;
using orbulet_frei0r::ThePlugin;

int f0r_init() {
  // Loads the catalog; without it the filter still loads (see above).
  ThePlugin();
  return 1;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) {
    return;
  }
  const auto& plugin = ThePlugin();
  info->name = "Orbulet";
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
    auto instance = std::make_unique<orbulet_frei0r::Instance>();
    if (plugin.catalog) {
      instance->filter = std::make_unique<orbulet_frei0r::FilterInstance>(
          plugin.catalog, width, height, orbulet_frei0r::ReportToStderr);
    } else if (width == 0 || height == 0 || width > orbulet_frei0r::FilterInstance::kMaxSide ||
               height > orbulet_frei0r::FilterInstance::kMaxSide) {
      orbulet_frei0r::ReportToStderr("a frame of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " pixels cannot pass through");
      return nullptr;
    }
    instance->width = static_cast<A_long>(width);
    instance->height = static_cast<A_long>(height);
    return instance.release();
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
    if (auto& filter = AsInstance(instance)->filter) filter->SetParam(param_index, param);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
  }
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr) {
    return;
  }
  try {
    if (auto& filter = AsInstance(instance)->filter) filter->GetParam(param_index, param);
  } catch (const std::exception& failure) {
    orbulet_frei0r::ReportToStderr(failure.what());
  }
}

// Each update form passes its own return address: the host is known by the
// library its call comes from.
void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                uint32_t* outframe) {
  orbulet_frei0r::Update(instance, time, inframe, outframe, __builtin_return_address(0));
}

// For hosts that drive every plug-in through the two-input form: a filter
// uses the first input only.
void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                 const uint32_t* /*inframe2*/, const uint32_t* /*inframe3*/,
                 uint32_t* outframe) {
  orbulet_frei0r::Update(instance, time, inframe1, outframe, __builtin_return_address(0));
}
