/*
 * Reads the scene's "params" object into settings and later writes them to a parameter store.
 * ReadParamSettings matches each name to a definition and converts its value by the parameter's
 * type, throwing on a wrong kind and adding a warning for a slider or colour out of range. A
 * single value is kept as a list of one key, so ApplyParamSetting looks at the keyframed flag to
 * tell the two forms apart.
 */
#include "standalone/scene/param_settings.h"

#include <algorithm>
#include <cstdio>

#include "standalone/core/host/fixed_point.h"
#include "standalone/scene/scene_values.h"

namespace standalone {
namespace {

// Separator lines of a popup: shown as a line, never a choice to pick.
constexpr const char* kPopupSeparator = "(-";

// Shortest form for messages: 0.5 prints as 0.5, where std::to_string would give 0.500000.
std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Starts at 1 because parameter 0 of an effect is its input layer. The list serves both as the
// check on names and as the text of the error.
std::vector<std::string> SettableNames(const ParamDefinitions& definitions) {
  std::vector<std::string> names;
  for (PF_ParamIndex i = 1; i < definitions.size(); ++i) {
    const PF_ParamDef& def = definitions.at(i);
    if (def.param_type != PF_Param_GROUP_START && def.param_type != PF_Param_GROUP_END &&
        def.param_type != PF_Param_LAYER) {
      names.emplace_back(def.name);
    }
  }
  return names;
}

// Separators are left out but still counted, so the numbers shown are the ones ReadPopup accepts:
// the entries A, (-, B give 1 "A", 3 "B".
std::string PopupChoiceList(const std::vector<std::string>& choices) {
  std::string list;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] != kPopupSeparator) {
      list += (list.empty() ? "" : ", ") + std::to_string(i + 1) + " " + Quoted(choices[i]);
    }
  }
  return list;
}

// Returns the entry's position counted from 1, whether the scene gives its text or its number.
// With the entries A, (-, B, both "B" and 3 give 3, while 2 is refused as a separator.
double ReadPopup(const JsonField& field, const PF_ParamDef& def) {
  const std::vector<std::string> choices = PopupChoices(def);
  const auto refuse = [&](const std::string& what) {
    field.Refuse(what + " is not an entry; the entries are " + PopupChoiceList(choices));
  };
  if (field.IsString()) {
    const std::string& text = field.String();
    // If two entries share a text, the first is found; the other can be chosen only by number.
    const auto found = std::find(choices.begin(), choices.end(), text);
    if (found == choices.end() || text == kPopupSeparator) {
      refuse(Quoted(text));
    }
    return static_cast<double>(found - choices.begin() + 1);
  }
  if (!field.IsNumber()) {
    field.Refuse("expected an entry's text or its number, got " + KindName(field.value()));
  }
  const long long number = field.WholeNumber();
  // The range tests must come first, as they guard the index into choices.
  if (number < 1 || number > static_cast<long long>(choices.size()) ||
      choices[static_cast<std::size_t>(number - 1)] == kPopupSeparator) {
    refuse(std::to_string(number));
  }
  return static_cast<double>(number);
}

// One value of the parameter's kind; out-of-range values are noted.
ParamValue ReadValue(const JsonField& field, const PF_ParamDef& def,
                     std::vector<std::string>& warnings) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: {
      const double value = field.Number();
      const double low = FromFixed(def.u.fd.valid_min);
      const double high = FromFixed(def.u.fd.valid_max);
      if (value < low || value > high) {
        warnings.push_back(field.key() + ": " + Decimal(value) + " lies outside the valid range " +
                           Decimal(low) + " to " + Decimal(high) + "; clamped to " +
                           Decimal(std::clamp(value, low, high)));
      }
      // Returned as given; the clamped number above only goes into the warning.
      return ParamValue::Scalar(value);
    }
    case PF_Param_ANGLE:
      return ParamValue::Scalar(field.Number());
    case PF_Param_POPUP:
      return ParamValue::Scalar(ReadPopup(field, def));
    case PF_Param_POINT: {
      const std::vector<double> xy = field.Numbers(2, "a point [x, y] in layer pixels");
      return ParamValue::Point(xy[0], xy[1]);
    }
    case PF_Param_COLOR: {
      const AEGP_ColorVal color = ReadColor(field);
      // Only a warning here, whereas the colour of a solid input layer is refused when out of
      // range.
      if (!ColorInRange(color)) {
        warnings.push_back(field.key() + ": a channel lies outside 0 to 255; clamped");
      }
      return ParamValue::ColorFloat(ToPixelFloat(color));
    }
    default:
      field.Refuse("this parameter cannot be set in a scene");
  }
}

// A keyframe list is an array of [seconds, value] pairs; a point or a colour
// given as an array holds numbers instead.
bool IsKeyframeList(const JsonField& field) {
  // Only the first element is examined: [[0, 5], [1, 9]] is a keyframe list, [120, 80] a single
  // point. An empty array counts as a single value and is left to ReadValue; testing for it first
  // also guards the index.
  return field.IsArray() && !field.value().empty() && field.value()[0].is_array();
}

}  // namespace

std::vector<ParamSetting> ReadParamSettings(const JsonField& section,
                                            const ParamDefinitions& definitions,
                                            std::vector<std::string>& warnings) {
  const std::vector<std::string> names = SettableNames(definitions);
  std::vector<ParamSetting> settings;
  // The JSON library keeps object members sorted by name, so settings and warnings come in that
  // order and not in the order of the file.
  for (const auto& [name, unused] : section.Object().items()) {
    const JsonField field = section.Member(name);
    const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
    // IndexOf alone is not enough, since a definition it finds may be a group or a layer, which
    // SettableNames leaves out.
    if (!index || std::find(names.begin(), names.end(), name) == names.end()) {
      field.Refuse("no such parameter; the parameters are " + QuotedList(names));
    }
    const PF_ParamDef& def = definitions.at(*index);
    ParamSetting setting;
    setting.index = *index;
    setting.key = field.key();
    if (IsKeyframeList(field)) {
      // Applies to the form, not the length: a list with one keyframe is refused too.
      if ((def.flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0) {
        field.Refuse("this parameter cannot be keyframed; give a single value");
      }
      setting.keyframed = true;
      for (std::size_t i = 0; i < field.value().size(); ++i) {
        const JsonField key = field.Element(i);
        if (!key.IsArray() || key.value().size() != 2) {
          key.Refuse("expected a keyframe [seconds, value], got " + key.value().dump());
        }
        // Keys keep the order of the scene; times are neither sorted nor compared here. A bad
        // value in the second pair is reported with a path ending in [1][1].
        setting.keys.push_back({key.Element(0).Number(), ReadValue(key.Element(1), def, warnings)});
      }
    } else {
      // The time 0.0 is a filler that ApplyParamSetting does not read for a single value.
      setting.keys.push_back({0.0, ReadValue(field, def, warnings)});
    }
    settings.push_back(std::move(setting));
  }
  return settings;
}

void ApplyParamSetting(ParamStore& store, const ParamDefinitions& definitions,
                       const ParamSetting& setting) {
  if (setting.keyframed) {
    store.SetKeyframes(setting.index, setting.keys);
    return;
  }
  // front() relies on ReadParamSettings having stored one key for a setting that is not keyframed.
  const ParamValue& value = setting.keys.front().value;
  switch (definitions.at(setting.index).param_type) {
    case PF_Param_POINT:
      store.SetPoint(setting.index, value.x, value.y);
      break;
    case PF_Param_COLOR:
      store.SetColorFloat(setting.index, value.color);
      break;
    // Sliders, angles and popups, whose one number is read from x.
    default:
      store.SetValue(setting.index, value.x);
      break;
  }
}

}  // namespace standalone
