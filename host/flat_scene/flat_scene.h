// A scene in the flat form that a host with nothing but the host core reads:
// everything a render needs, written out by the tools from a scene file
// (host/scene/flat_scene_writer.h), so that the Windows test host needs
// no JSON or image library.
//
// NAME.flat is text, one record a line, words separated by spaces:
//   flat-scene 1
//   layer WIDTH HEIGHT DEPTH FILE        DEPTH 8, 16 or 32; FILE beside this one
//   rate SCALE STEP
//   time_step N | local_time_step N | total_time N        (each optional)
//   depth 8|16|32   path smart|plain   quality N
//   downsample_x NUM DEN   downsample_y NUM DEN   pixel_aspect NUM DEN
//   shutter_angle DEGREES   shutter_phase FIXED   version MAJOR MINOR
//   region X0 Y0 X1 Y1                                    (optional)
//   prefill A R G B
//   param INDEX constant|keyframes COUNT, then COUNT lines
//     key SECONDS X Y ALPHA RED GREEN BLUE
//   light OBJECT_TYPE LIGHT_TYPE PX PY PZ HAS_POI POIX POIY POIZ OX OY OZ
//         INTENSITY CA CR CG CB CONE_ANGLE CONE_FEATHER START END SX SY SZ
//   empty_layer                            an index the host gives no layer for
//   frame N                                a frame to render (one or more)
// Numbers are written so that they read back to the same bits: doubles in
// their shortest exact form ("inf" and "-inf" for open ends), everything
// else as whole numbers. The layer file holds the pixels row after row, no
// padding, each pixel its four channels in the world's order (alpha, red,
// green, blue) as the world stores them, little-endian.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/composition/composition.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_setting.h"
#include "host/core/session/param_store.h"
#include "host/core/session/render_settings.h"

namespace flat_scene {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kSceneExtension = ".flat";
inline constexpr const char* kLayerExtension = ".layer";

class FlatSceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One composition index after the effect's own layer (index 0): a layer, or
// none when the host gives no layer for it.
struct FlatLayer {
  bool empty = false;
  host::CompositionLayer layer;
};

struct FlatScene {
  host::OwnedWorld layer;
  host::RenderSettings render;
  std::vector<host::ParamSetting> params;  // keyed by the file and line
  std::vector<FlatLayer> composition;
  std::vector<A_long> frames;
};

// Reads NAME.flat and the layer file it names. Throws FlatSceneError naming
// the file and line for anything it cannot read.
FlatScene ReadFlatScene(const std::filesystem::path& file);

// The composition the scene describes (the effect's layer at index 0).
host::Composition MakeComposition(const FlatScene& scene);

// Sets the store's values as the scene gives them (the store clamps as for
// any other setter).
void ApplyParams(const FlatScene& scene, host::ParamStore& store);

}  // namespace flat_scene
