// `--over COLOR|input`: a frame composited onto a background for previews
// (the blobs are transparent outside the surface, which most viewers show as
// black or a checkerboard).
#pragma once

#include <optional>
#include <string>

#include "host/core/session/owned_world.h"

namespace host {

struct BackgroundChoice {
  bool input = false;             // the layer the effect was applied to
  PF_Pixel8 color{255, 0, 0, 0};  // else this colour (alpha, red, green, blue)
};

// "input", "#RRGGBB" or "#AARRGGBB". Throws std::invalid_argument otherwise.
BackgroundChoice ParseBackground(const std::string& text);

// A solid world of the frame's size and depth in the chosen colour.
OwnedWorld SolidBackground(const PF_Pixel8& color, A_long width, A_long height,
                                       Depth depth);

// `frame` over `background` (same size and depth), both straight alpha:
// colour c * a + b * ba * (1 - a) over alpha a + ba * (1 - a), worked out in
// double and rounded back to the depth's values (float frames stay float).
OwnedWorld ComposeOver(const OwnedWorld& frame,
                                   const OwnedWorld& background);

}  // namespace host
