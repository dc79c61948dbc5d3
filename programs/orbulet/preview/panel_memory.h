// Whether the panel can hold a scene before it takes it. The panel keeps
// one effect instance showing the scene's pictures: the render layer's
// budget for such an instance (memory_budget.h) with the panel's own on
// top: the forms of the draft sizes it renders, the picture each render
// becomes, and, when only the scene's size is known yet, the layer the
// scene reader is about to make. While a scene replaces another, the old one
// is still held; the limits are read as what is left of them, so it counts.
#pragma once

#include <string>
#include <vector>

#include "host/core/pixels/memory_reach.h"
#include "host/core/session/render_settings.h"
#include "host/render/memory_budget.h"

namespace preview {

// Empty when the panel can show a layer of `layer` rendered with
// `settings` within `limits`; else a message saying what it needs and
// which limit stops it. `layer_made`: the layer is allocated already.
std::string PanelMemoryProblem(const host::LayerShape& layer, const host::RenderSettings& settings,
                               bool layer_made, const std::vector<host::MemoryLimit>& limits);

}  // namespace preview
