// The scene's layer: "input" with "width" and "height".
//
//   input   an image file, its path relative to the scene file: the layer
//           takes the image's pixels (never resized), and width and height,
//           when given, must match the image;
//           or {"color": "#RRGGBB" | [a, r, g, b]}: a solid layer of
//           width x height;
//           absent: a transparent layer of width x height.
#pragma once

#include <filesystem>
#include <optional>

#include "standalone/core/host/owned_world.h"
#include "standalone/scene/json_field.h"

namespace standalone {

// `document` is the scene's top-level object; `scene_dir` the folder that
// relative image paths start from.
OwnedWorld ReadInputLayer(const JsonField& document, const std::filesystem::path& scene_dir);

}  // namespace standalone
