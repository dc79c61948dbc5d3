// Opaque input layers with some structure for the surface to bend: red and
// green ramps across and down, a checker in blue. 1920 x 1080 unless a size
// is given.
#pragma once

#include "host/core/session/owned_world.h"

namespace orbulet_bench {

inline constexpr A_long kLayerWidth = 1920;
inline constexpr A_long kLayerHeight = 1080;

inline host::OwnedWorld Layer(A_long width, A_long height) {
  host::OwnedWorld layer =
      host::OwnedWorld::Make(width, height, host::Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      const bool checker = ((x / 64) + (y / 64)) % 2 == 0;
      layer.Pixel8(x, y) = PF_Pixel{255, static_cast<A_u_char>(x * 255 / width),
                                    static_cast<A_u_char>(y * 255 / height),
                                    static_cast<A_u_char>(checker ? 220 : 40)};
    }
  }
  return layer;
}

inline host::OwnedWorld HdLayer() { return Layer(kLayerWidth, kLayerHeight); }

}  // namespace orbulet_bench
