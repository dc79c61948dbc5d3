// The scene's layer: "input" with "width" and "height".
//
//   input   an image file, its path relative to the scene file: the layer
//           takes the image's pixels (never resized), and width and height,
//           when given, must match the image;
//           or an image sequence "in.####.png" (a frame number as '#' or
//           %04d: frame n reads in.0007.png for n = 7) or a video file
//           (through ffmpeg): the layer changes per frame and the first
//           file sets its size;
//           or {"color": "#RRGGBB" | [a, r, g, b]}: a solid layer of
//           width x height;
//           absent: a transparent layer of width x height.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "host/core/session/owned_world.h"
#include "host/image_io/layer_sequence.h"
#include "host/scene/json_field.h"

namespace host {

// `document` is the scene's top-level object; `scene_dir` the folder that
// relative image paths start from. For a sequence or a video, the layer is
// its first picture and `sequence` (when given) is set; for an image file,
// `image_file` (when given) is set to its path.
OwnedWorld ReadInputLayer(const JsonField& document, const std::filesystem::path& scene_dir,
                          std::shared_ptr<const LayerSequence>* sequence = nullptr,
                          std::filesystem::path* image_file = nullptr);

}  // namespace host
