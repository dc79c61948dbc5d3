/*
 * Turns the module's parameters into JSON for the panel. DescribeControls gives the registered
 * facts as an array, and depends on the definitions alone. ControlStates and ValuesAt read a
 * ParamStore instead, for what changes during a session; the first keys its object by parameter
 * index, the second by name.
 */
#include "programs/orbulet/preview/control_catalog.h"

#include <string>

#include "host/core/session/color_text.h"
#include "host/core/session/param_view.h"

namespace preview {
namespace {

// Fills the fields common to all kinds, then those of the parameter's own kind. The index is left
// for DescribeControls to add.
nlohmann::json DescribeOne(const host::ParamFacts& param) {
  using host::ParamKind;
  nlohmann::json entry = {{"name", param.name},
                          {"cannot_vary", param.cannot_vary},
                          {"supervised", param.supervised},
                          {"collapsed", param.collapsed}};
  switch (param.kind) {
    case ParamKind::kSlider:
      entry["kind"] = "slider";
      // A braced pair of numbers becomes a JSON array; the library builds an object only when
      // every element is itself a pair that starts with a string.
      entry["valid"] = {param.slider.valid_min.value, param.slider.valid_max.value};
      entry["slider"] = {param.slider.slider_min.value, param.slider.slider_max.value};
      entry["precision"] = param.slider.precision;
      entry["percent"] = param.slider.percent;
      entry["default"] = param.slider.dephault.value;
      break;
    case ParamKind::kAngle:
      entry["kind"] = "angle";
      entry["default"] = param.angle_default.value;
      break;
    case ParamKind::kCheckbox:
      entry["kind"] = "checkbox";
      // Written as a number rather than true or false, the same form ValuesAt uses for a checkbox.
      entry["default"] = param.checkbox_default ? 1 : 0;
      break;
    case ParamKind::kColor:
      entry["kind"] = "color";
      entry["default"] = host::HexColor(param.color_default);
      break;
    case ParamKind::kPoint:
      entry["kind"] = "point";
      entry["default"] = {param.point.x_percent.value, param.point.y_percent.value};
      break;
    case ParamKind::kPopup: {
      entry["kind"] = "popup";
      nlohmann::json choices = nlohmann::json::array();
      for (std::size_t i = 0; i < param.popup.entries.size(); ++i) {
        // A separator is pushed as null rather than skipped, so that later entries keep their
        // positions: with a separator at 6, the entry at 12 stays at 12.
        choices.push_back(param.popup.IsSeparator(i) ? nlohmann::json()
                                                     : nlohmann::json(param.popup.entries[i]));
      }
      entry["choices"] = std::move(choices);
      entry["default"] = param.popup.dephault;
      break;
    }
    case ParamKind::kGroupStart:
      entry["kind"] = "group";
      break;
    case ParamKind::kGroupEnd:
      entry["kind"] = "group_end";
      break;
    // Kinds without a case still get an entry, so the array keeps one object for each parameter
    // after the layer.
    default:
      entry["kind"] = "other";
      break;
  }
  return entry;
}

}  // namespace

nlohmann::json DescribeControls(const host::ParamDefinitions& definitions) {
  nlohmann::json controls = nlohmann::json::array();
  for (const host::ParamFacts& param : host::DescribeParams(definitions)) {
    if (param.index == 0) continue;  // the layer is no control
    nlohmann::json entry = DescribeOne(param);
    entry["index"] = param.index;
    controls.push_back(std::move(entry));
  }
  return controls;
}

nlohmann::json ControlStates(const host::ParamStore& store) {
  nlohmann::json states = nlohmann::json::object();
  // Starts at 1 to pass over the layer. JSON object keys are strings, hence the index as decimal
  // text.
  for (PF_ParamIndex index = 1; index < store.size(); ++index) {
    states[std::to_string(index)] = {
        {"disabled", (store.ui_state(index).ui_flags & PF_PUI_DISABLED) != 0}};
  }
  return states;
}

nlohmann::json ValuesAt(const host::ParamStore& store, double seconds, A_long layer_width,
                        A_long layer_height) {
  nlohmann::json values = nlohmann::json::object();
  for (const host::ParamFacts& param : host::DescribeParams(store.definitions())) {
    // Skips parameters that hold no value, such as groups, so their names are absent from the
    // result rather than null.
    if (!param.HasValue()) continue;
    // The layer size matters for points, which come back in pixels: 50 percent each way on a 400
    // by 200 layer gives [200, 100].
    const host::ParamValue value = store.ValueAt(param.index, seconds, layer_width, layer_height);
    switch (param.kind) {
      case host::ParamKind::kPoint:
        values[param.name] = {value.x, value.y};
        break;
      case host::ParamKind::kColor:
        // Colours are read through their own call; the value fetched above is not used for them.
        values[param.name] = host::HexColor(store.FloatColorAt(param.index, seconds));
        break;
      default:
        // Sliders, angles, checkboxes and popups carry their single number in x.
        values[param.name] = value.x;
        break;
    }
  }
  return values;
}

}  // namespace preview
