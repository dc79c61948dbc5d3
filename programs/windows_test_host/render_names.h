// The renders the Windows test host makes of each frame of a scene, and the
// names of their files, shared with the tests that compare them.
#pragma once

#include <string>

#include "standalone/core/host/owned_world.h"
#include "standalone/core/host/render_settings.h"

namespace test_host {

inline constexpr standalone::Depth kRenderDepths[] = {standalone::Depth::k8, standalone::Depth::k16,
                                                      standalone::Depth::kFloat};
inline constexpr standalone::RenderPath kRenderPaths[] = {standalone::RenderPath::kPlain,
                                                          standalone::RenderPath::kSmart};

// "demo_0024_16_smart": scene, frame, depth (8, 16 or float) and path.
inline std::string RenderName(const std::string& scene, A_long frame, standalone::Depth depth,
                              standalone::RenderPath path) {
  std::string number = std::to_string(frame);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  const char* depth_name = depth == standalone::Depth::k8 ? "8" : depth == standalone::Depth::k16 ? "16" : "float";
  return scene + "_" + number + "_" + depth_name + "_" +
         (path == standalone::RenderPath::kPlain ? "plain" : "smart");
}

}  // namespace test_host
