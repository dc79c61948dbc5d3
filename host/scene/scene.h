// Scene files: one JSON object describing the layer an effect is applied to,
// the effect's parameter values, how the host renders and the composition's
// lights, so that a frame can be rendered from a file alone.
//
//   {
//     "description": "free text",
//     "width": 480, "height": 270,        // default: the input image's size
//     "fps": 30,                          // or "30000/1001"
//     "input": "input.png",               // or {"color": "#RRGGBB"}
//     "params": {"Radius X": 6, "Animation": "Twirl",
//                "Producer": [[0, [100, 135]], [2, [380, 135]]]},
//     "render": {"depth": 16, "quality": "high", "shutter_angle": 180,
//                "downsample": [1, 1], "pixel_aspect": [1, 1],
//                "host_version": "13.28"},
//     "lights": [{"type": "spot", "position": [240, 60, -300], ...}]
//   }
//
// Sections: input_section.h, param_settings.h, render_section.h,
// lights_section.h. Parameters are found by the names the module registers,
// so the scene follows the module. Anything left out keeps its default; a
// misspelt key, a value of the wrong type, an unknown popup entry or a
// malformed file is refused (SceneError), a value outside its valid range is
// clamped as a host does and reported in `warnings`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/composition/composition.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/session.h"
#include "host/image_io/layer_sequence.h"
#include "host/scene/param_settings.h"
#include "host/scene/scene_edits.h"
#include "host/scene/scene_error.h"

namespace host {

struct Scene {
  OwnedWorld layer;  // full resolution, at the input's own depth
  // For an input that changes per frame (an image sequence, a video): the
  // layer of a frame, full resolution; null for a still layer. Throws
  // ImageFileError naming a missing frame's file.
  std::function<OwnedWorld(int frame)> layer_of_frame;
  // The same input as a sequence, for what a frame's input is and whether it
  // is there before rendering (see LayerSequence); null for a still layer.
  std::shared_ptr<const LayerSequence> input_sequence;
  // The image file of a still layer read from one; empty for a sequence, a
  // video, a solid or a transparent layer.
  std::filesystem::path input_image;
  // The colour encoding of the layer's values, which the effect keeps:
  // "sRGB" (display-encoded) for 8- and 16-bit layers and solid colours,
  // "linear" for float images.
  std::string layer_colorspace = "sRGB";
  RenderSettings render;
  std::vector<ParamSetting> params;
  // The effect's layer at index 0, then the scene's lights.
  Composition composition;
  std::vector<std::string> warnings;
};

// The keys a scene's top-level object may have.
inline constexpr std::string_view kSceneKeys[] = {
    "description", "width", "height", "fps", "input", "params", "render", "lights"};

// Generous for hand-written scenes with long keyframe lists; keeps a stray
// huge file from being read whole.
inline constexpr std::uintmax_t kMaxSceneFileBytes = 64u * 1024 * 1024;

// A scene file's document (see scene_document.h); throws SceneError whose
// message starts with the file's path.
nlohmann::json ReadSceneFile(const std::filesystem::path& file);

// Reads a scene file, changed by `edits`; image paths start from the file's
// folder. Throws SceneError (the message starts with the file's path) for
// any refusal.
Scene LoadScene(const std::filesystem::path& file, const ParamDefinitions& definitions,
                const SceneEdits& edits = {});

// The same for a parsed document; image paths start from `base_dir`.
Scene ParseScene(const nlohmann::json& document, const std::filesystem::path& base_dir,
                 const ParamDefinitions& definitions);

// The layer frame `frame` of the scene shows: its own when the input
// changes per frame (an image sequence, a video), else a copy of the still
// layer. Every program takes a frame's layer through this (or through the
// render layer's EffectInstance, which does), so that frame N is the same
// picture everywhere. Throws ImageFileError when the frame's layer cannot be
// read.
OwnedWorld LayerOfFrame(const Scene& scene, int frame);

// Gives the session the scene's layer, parameter values (clamped by the
// store) and composition; the session keeps a pointer to scene.composition,
// so the scene must outlive the session's calls.
void ApplyScene(const Scene& scene, Session& session);

}  // namespace host
