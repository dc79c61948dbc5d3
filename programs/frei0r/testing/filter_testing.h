// Shared by the filter's tests: the catalog of the built module, a test
// frame, captured messages and the frame the host core renders for the
// same layer and values without the filter in between.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "programs/frei0r/calling_host.h"
#include "programs/frei0r/filter_instance.h"
#include "programs/frei0r/plugin_catalog.h"
#include "programs/frei0r/rgba_frame.h"
#include "host/core/composition/composition.h"
#include "host/core/session/module_instance.h"

namespace orbulet_frei0r::testing {

inline const std::shared_ptr<const PluginCatalog>& TestCatalog() {
  static const std::shared_ptr<const PluginCatalog> catalog = LoadCatalog(ORBULET_MODULE_PATH);
  return catalog;
}

// An opaque RGBA frame with colour across it, different for each `seed`.
inline std::vector<std::uint32_t> TestFrame(A_long width, A_long height, int seed = 0) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
  auto* bytes = reinterpret_cast<unsigned char*>(frame.data());
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      unsigned char* p = bytes + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(y * 255 / height);
      p[2] = static_cast<unsigned char>((x + y + 40 * seed) % 256);
      p[3] = 255;
    }
  }
  return frame;
}

// Messages an instance says, kept for the test (thread-safe).
struct Messages {
  Report Sink() {
    return [this](const std::string& message) {
      std::lock_guard<std::mutex> lock(mutex);
      said.push_back(message);
    };
  }
  std::vector<std::string> Said() {
    std::lock_guard<std::mutex> lock(mutex);
    return said;
  }
  std::mutex mutex;
  std::vector<std::string> said;
};

inline std::unique_ptr<FilterInstance> MakeInstance(A_long width, A_long height,
                                                    Messages& messages) {
  return std::make_unique<FilterInstance>(TestCatalog(), static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), messages.Sink());
}

// What orbulet render makes of `frame` as the layer of a scene without
// lights at frame `n` of `rate`, after `set` has given the store its values.
inline std::vector<std::uint32_t> HostRender(
    const std::vector<std::uint32_t>& frame, A_long width, A_long height, A_long n,
    host::FrameRate rate = {},
    const std::function<void(host::ParamStore&)>& set = {}) {
  host::ModuleInstance effect(TestCatalog()->module, TestCatalog()->rows);
  host::Composition composition;
  effect.session().SetComposition(&composition, 0);
  if (set) set(effect.session().params());
  host::RenderSettings settings;
  settings.rate = rate;
  const host::FrameResult result =
      effect.RenderLayer(WorldFromRgba(frame.data(), width, height, width, *TestCatalog()->rows),
                         host::TimeOfFrame(n, rate), settings);
  host::CheckFrame(result, n);
  std::vector<std::uint32_t> out(frame.size());
  WriteRgba(result.frame, out.data(), width, *TestCatalog()->rows);
  return out;
}

// The hosts as the filter identifies them: Debian 12's ffmpeg 5.1, MLT.
inline const CallingHost kFfmpeg51{HostKind::kFfmpeg, 8 << 16 | 44 << 8 | 100, "libavfilter.so.8"};
inline const CallingHost kMlt{HostKind::kMlt, 0, "libmltfrei0r.so"};

// The time ffmpeg hands over for frame n of a clip at `fps`: the frame's pts
// times the time base, in milliseconds.
inline double FfmpegMilliseconds(int n, double fps) { return n * (1.0 / fps) * 1000; }

}  // namespace orbulet_frei0r::testing
