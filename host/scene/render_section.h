// The scene's "fps" and "render" sections: how the host describes each frame.
//
//   fps            whole number F (time scale F, one unit per frame) or a
//                  ratio "30000/1001" (time scale 30000, 1001 per frame)
//   render.depth   8, 16 or 32 (float)
//   render.quality "high" or "draft"
//   render.shutter_angle  degrees, 0 to 720 (360 is the host's 1.0)
//   render.downsample     [x, y], whole factors: 2 renders at half size
//   render.pixel_aspect   [num, den]
//   render.host_version   "major.minor" of the host interface, e.g. "13.28"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/session/render_settings.h"
#include "host/scene/json_field.h"

namespace host {

// `fps` absent: 30 frames per second.
FrameRate ReadFrameRate(const std::optional<JsonField>& fps);

// Starts from the host's defaults; throws SceneError for a bad value and
// notes clamped ones in `warnings`.
RenderSettings ReadRenderSettings(const std::optional<JsonField>& section, FrameRate rate,
                                  std::vector<std::string>& warnings);

}  // namespace host
