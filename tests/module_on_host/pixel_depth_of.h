// Test helper: the module's pixel depth for a host depth, for tests
// that drive the lighting set-up or the pixel pass without the render driver.
#pragma once

#include "module/common/pixel_depth.h"
#include "host/core/session/owned_world.h"

namespace orbulet::testing {

inline PixelDepth PixelDepthOf(host::Depth depth) {
  switch (depth) {
    case host::Depth::k16:
      return PixelDepth::DEPTH_16;
    case host::Depth::kFloat:
      return PixelDepth::DEPTH_FLOAT;
    case host::Depth::k8:
      break;
  }
  return PixelDepth::DEPTH_8;
}

}  // namespace orbulet::testing
