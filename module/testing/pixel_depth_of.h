// Test helper: the module's pixel depth for a standalone-host depth, for tests
// that drive the lighting set-up or the pixel pass without the render driver.
#pragma once

#include "common/pixel_depth.h"
#include "standalone/core/host/owned_world.h"

namespace orbulet::testing {

inline PixelDepth PixelDepthOf(standalone::Depth depth) {
  switch (depth) {
    case standalone::Depth::k16:
      return PixelDepth::DEPTH_16;
    case standalone::Depth::kFloat:
      return PixelDepth::DEPTH_FLOAT;
    case standalone::Depth::k8:
      break;
  }
  return PixelDepth::DEPTH_8;
}

}  // namespace orbulet::testing
