/*
 * Builds an editable scene by asking each described parameter for its default and adding the
 * render settings of a default-constructed RenderSettings. Values are written in the forms the
 * scene reader takes, and the ordered JSON type keeps keys in the order they are inserted.
 */
#include "host/scene/scene_template.h"

#include <string>

#include "host/core/session/color_text.h"
#include "host/core/session/param_view.h"
#include "host/core/session/render_settings.h"

namespace host {
namespace {

using nlohmann::ordered_json;

ordered_json ColorValue(const PF_Pixel& color) {
  // Hex text carries no alpha, so a colour that is not fully opaque is written as four channels,
  // alpha first.
  if (color.alpha != PF_MAX_CHAN8) {
    return {color.alpha, color.red, color.green, color.blue};
  }
  return HexColor(color);
}

// The default as a scene gives it; null for what a scene cannot set.
ordered_json DefaultValue(const ParamFacts& param, long long width, long long height) {
  switch (param.kind) {
    case ParamKind::kSlider:
      return ShortestDecimal(param.slider.dephault.raw);
    case ParamKind::kAngle:
      return ShortestDecimal(param.angle_default.raw);
    case ParamKind::kPopup:
      // Popup choices count from 1 and entries from 0, so default 1 reads entries[0]; at() throws
      // when the default lies outside the list.
      return param.popup.entries.at(static_cast<std::size_t>(param.popup.dephault - 1));
    case ParamKind::kPoint:
      return {param.point.DefaultX(static_cast<double>(width)),
              param.point.DefaultY(static_cast<double>(height))};
    case ParamKind::kColor:
      return ColorValue(param.color_default);
    default:
      return nullptr;
  }
}

const char* QualityName(A_long quality) { return quality == PF_Quality_HI ? "high" : "draft"; }

}  // namespace

ordered_json SceneTemplate(const ParamDefinitions& definitions, long long width, long long height) {
  ordered_json params = ordered_json::object();
  for (const ParamFacts& param : DescribeParams(definitions)) {
    if (param.index == 0) continue;  // the layer is the scene's "input"
    // Null marks kinds without a settable value, such as groups; writing them would make the
    // reader refuse the template.
    if (ordered_json value = DefaultValue(param, width, height); !value.is_null()) {
      params[param.name] = std::move(value);
    }
  }
  const RenderSettings render;
  // The doubled braces matter: {{"color", "#808080"}} becomes an object, whereas a single pair
  // would become an array of two strings. The version is text because as a number 12.10 would
  // equal 12.1.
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
