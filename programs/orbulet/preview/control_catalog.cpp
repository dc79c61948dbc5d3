#include "programs/orbulet/preview/control_catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/core/session/fixed_point.h"

namespace preview {
namespace {

using host::FromFixed;

constexpr const char* kPopupSeparator = "(-";

std::string HexColor(const PF_PixelFloat& color) {
  const auto channel = [](float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(color.red), channel(color.green),
                channel(color.blue));
  return text;
}

std::string HexColor8(const PF_Pixel& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

bool HasValue(PF_ParamType type) {
  return type != PF_Param_LAYER && type != PF_Param_GROUP_START && type != PF_Param_GROUP_END;
}

nlohmann::json DescribeOne(const PF_ParamDef& def) {
  nlohmann::json entry = {{"name", def.name},
                          {"cannot_vary", (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0},
                          {"supervised", (def.flags & PF_ParamFlag_SUPERVISE) != 0},
                          {"collapsed", (def.flags & PF_ParamFlag_COLLAPSE_TWIRLY) != 0}};
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      entry["kind"] = "slider";
      entry["valid"] = {FromFixed(def.u.fd.valid_min), FromFixed(def.u.fd.valid_max)};
      entry["slider"] = {FromFixed(def.u.fd.slider_min), FromFixed(def.u.fd.slider_max)};
      entry["precision"] = def.u.fd.precision;
      entry["percent"] = (def.u.fd.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
      entry["default"] = FromFixed(def.u.fd.dephault);
      break;
    case PF_Param_ANGLE:
      entry["kind"] = "angle";
      entry["default"] = FromFixed(def.u.ad.dephault);
      break;
    case PF_Param_CHECKBOX:
      entry["kind"] = "checkbox";
      entry["default"] = def.u.bd.dephault;
      break;
    case PF_Param_COLOR:
      entry["kind"] = "color";
      entry["default"] = HexColor8(def.u.cd.dephault);
      break;
    case PF_Param_POINT:
      entry["kind"] = "point";
      entry["default"] = {FromFixed(def.u.td.x_dephault), FromFixed(def.u.td.y_dephault)};
      break;
    case PF_Param_POPUP: {
      entry["kind"] = "popup";
      nlohmann::json choices = nlohmann::json::array();
      for (const std::string& choice : host::PopupChoices(def)) {
        choices.push_back(choice == kPopupSeparator ? nlohmann::json() : nlohmann::json(choice));
      }
      entry["choices"] = std::move(choices);
      entry["default"] = def.u.pd.dephault;
      break;
    }
    case PF_Param_GROUP_START:
      entry["kind"] = "group";
      break;
    case PF_Param_GROUP_END:
      entry["kind"] = "group_end";
      break;
    default:
      entry["kind"] = "other";
      break;
  }
  return entry;
}

}  // namespace

nlohmann::json DescribeControls(const host::ParamDefinitions& definitions) {
  nlohmann::json controls = nlohmann::json::array();
  for (PF_ParamIndex index = 1; index < definitions.size(); ++index) {
    nlohmann::json entry = DescribeOne(definitions.at(index));
    entry["index"] = index;
    controls.push_back(std::move(entry));
  }
  return controls;
}

nlohmann::json ControlStates(const host::ParamStore& store) {
  nlohmann::json states = nlohmann::json::object();
  for (PF_ParamIndex index = 1; index < store.size(); ++index) {
    states[std::to_string(index)] = {
        {"disabled", (store.ui_state(index).ui_flags & PF_PUI_DISABLED) != 0}};
  }
  return states;
}

nlohmann::json ValuesAt(const host::ParamStore& store, double seconds, A_long layer_width,
                        A_long layer_height) {
  const host::ParamDefinitions definitions = store.definitions();
  nlohmann::json values = nlohmann::json::object();
  for (PF_ParamIndex index = 1; index < definitions.size(); ++index) {
    const PF_ParamDef& def = definitions.at(index);
    if (!HasValue(def.param_type)) continue;
    const host::ParamValue value = store.ValueAt(index, seconds, layer_width, layer_height);
    switch (def.param_type) {
      case PF_Param_POINT:
        values[def.name] = {value.x, value.y};
        break;
      case PF_Param_COLOR:
        values[def.name] = HexColor(store.FloatColorAt(index, seconds));
        break;
      default:
        values[def.name] = value.x;
        break;
    }
  }
  return values;
}

}  // namespace preview
