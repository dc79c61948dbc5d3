#include "host/scene/scene_template.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/core/session/fixed_point.h"
#include "host/core/session/render_settings.h"

namespace host {
namespace {

using nlohmann::ordered_json;

// The shortest decimal that reads back as the same 16.16 value, so that a
// default of 0x2666 is written 0.15 rather than 0.149993896484375.
double ShortestFixed(PF_Fixed raw) {
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, FromFixed(raw));
    const double value = std::strtod(text, nullptr);
    if (ToFixed(value) == raw) {
      return value;
    }
  }
  return FromFixed(raw);
}

ordered_json ColorValue(const PF_Pixel& color) {
  if (color.alpha != PF_MAX_CHAN8) {
    return {color.alpha, color.red, color.green, color.blue};
  }
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

// The default as a scene gives it; null for what a scene cannot set.
ordered_json DefaultValue(const PF_ParamDef& def, long long width, long long height) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      return ShortestFixed(def.u.fd.dephault);
    case PF_Param_ANGLE:
      return ShortestFixed(def.u.ad.dephault);
    case PF_Param_POPUP:
      return PopupChoices(def).at(static_cast<std::size_t>(def.u.pd.dephault - 1));
    case PF_Param_POINT:
      // Point defaults are percent of the layer's size.
      return {FromFixed(def.u.td.x_dephault) * static_cast<double>(width) / 100.0,
              FromFixed(def.u.td.y_dephault) * static_cast<double>(height) / 100.0};
    case PF_Param_COLOR:
      return ColorValue(def.u.cd.dephault);
    default:
      return nullptr;
  }
}

const char* QualityName(A_long quality) { return quality == PF_Quality_HI ? "high" : "draft"; }

}  // namespace

ordered_json SceneTemplate(const ParamDefinitions& definitions, long long width, long long height) {
  ordered_json params = ordered_json::object();
  for (PF_ParamIndex i = 1; i < definitions.size(); ++i) {
    const PF_ParamDef& def = definitions.at(i);
    if (ordered_json value = DefaultValue(def, width, height); !value.is_null()) {
      params[def.name] = std::move(value);
    }
  }
  const RenderSettings render;
  return {
      {"description", "Every parameter at its default; edit what you need and drop the rest"},
      {"width", width},
      {"height", height},
      {"fps", render.rate.scale},
      {"input", {{"color", "#808080"}}},
      {"params", std::move(params)},
      {"render",
       {{"depth", BitDepthOf(render.depth)},
        {"quality", QualityName(render.quality)},
        {"shutter_angle", render.shutter_angle_degrees},
        {"downsample", {render.downsample_x.den, render.downsample_y.den}},
        {"pixel_aspect", {render.pixel_aspect_ratio.num, render.pixel_aspect_ratio.den}},
        {"host_version", std::to_string(render.version.major) + "." +
                             std::to_string(render.version.minor)}}},
  };
}

}  // namespace host
