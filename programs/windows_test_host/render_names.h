// The renders the Windows test host makes of each frame of a scene, and the
// names of their files, shared with the tests that compare them.
#pragma once

#include <string>

#include "host/core/session/owned_world.h"
#include "host/core/session/render_settings.h"

namespace test_host {

inline constexpr host::Depth kRenderDepths[] = {host::Depth::k8, host::Depth::k16,
                                                      host::Depth::kFloat};
inline constexpr host::RenderPath kRenderPaths[] = {host::RenderPath::kPlain,
                                                          host::RenderPath::kSmart};

// "demo_0024_16_smart": scene, frame, depth (8, 16 or float) and path.
inline std::string RenderName(const std::string& scene, A_long frame, host::Depth depth,
                              host::RenderPath path) {
  std::string number = std::to_string(frame);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  const char* depth_name = depth == host::Depth::k8 ? "8" : depth == host::Depth::k16 ? "16" : "float";
  return scene + "_" + number + "_" + depth_name + "_" +
         (path == host::RenderPath::kPlain ? "plain" : "smart");
}

}  // namespace test_host
