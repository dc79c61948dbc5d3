/*
 * Reads the parameter section of a scene into settings that pair a parameter's index with one or
 * more timed values. ReadParamSettings resolves each name against the module's definitions, tells
 * a keyframe list from a single value, and hands every value to ReadValue, which reads it by the
 * parameter's kind. A value of the wrong form throws with its key. A number out of range is only
 * noted in `warnings`, and ReadValue passes sliders, angles and points on as they were read.
 */
#include "host/scene/param_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "host/core/session/fixed_point.h"
#include "host/core/session/param_view.h"
#include "host/scene/nearest_name.h"
#include "host/scene/scene_values.h"

namespace host {
namespace {

std::string Decimal(double value) {
  char text[32];
  // Ten significant digits without trailing zeros: 0.5 stays "0.5", and the fixed-point limit
  // still shows as 32767.99998.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The names a scene may set, in the module's order (for messages).
std::vector<std::string> SettableNames(const std::vector<ParamFacts>& params) {
  std::vector<std::string> names;
  for (const ParamFacts& param : params) {
    // Parameters without a value are left out, so they are neither suggested nor listed, and
    // ReadParamSettings refuses them.
    if (param.HasValue()) names.push_back(param.name);
  }
  return names;
}

std::string PopupChoiceList(const PopupFacts& popup) {
  std::string list;
  for (std::size_t i = 0; i < popup.entries.size(); ++i) {
    if (!popup.IsSeparator(i)) {
      // Numbers count from 1 and separators keep theirs, to match what ReadPopup accepts: "A", a
      // separator and "B" list as 1 "A", 3 "B".
      list += (list.empty() ? "" : ", ") + std::to_string(i + 1) + " " + Quoted(popup.entries[i]);
    }
  }
  return list;
}

// Takes an entry by its exact text or its number and returns the number, counted from 1. Of
// entries with the same text, the first is found.
double ReadPopup(const JsonField& field, const PopupFacts& popup) {
  const std::vector<std::string>& choices = popup.entries;
  const auto refuse = [&](const std::string& what) {
    field.Refuse(what + " is not an entry; the entries are " + PopupChoiceList(popup));
  };
  if (field.IsString()) {
    const std::string& text = field.String();
    const auto found = std::find(choices.begin(), choices.end(), text);
    // A separator is a line in the menu, not a choice, so its text is refused even though find
    // locates it.
    if (found == choices.end() || text == kPopupSeparator) {
      refuse(ShownValue(field.value()));
    }
    return static_cast<double>(found - choices.begin() + 1);
  }
  if (!field.IsNumber()) {
    field.Refuse("expected an entry's text or its number, got " + KindName(field.value()));
  }
  const long long number = field.WholeNumber();
  // The range is tested first, so IsSeparator gets only indexes within the entries.
  if (number < 1 || number > static_cast<long long>(choices.size()) ||
      popup.IsSeparator(static_cast<std::size_t>(number - 1))) {
    refuse(std::to_string(number));
  }
  return static_cast<double>(number);
}

// A percent slider's value: a number in the slider's own units (1 is
// 100 %), as stored scenes have it, or a string "50%" as the slider shows it.
double ReadSliderNumber(const JsonField& field, const SliderFacts& slider) {
  // For a slider that is not a percentage, a string goes to Number() too, which refuses it.
  if (!field.IsString() || !slider.percent) {
    return field.Number();
  }
  const std::string& text = field.String();
  double percent = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(begin, end, percent);
  // What follows the number must be exactly "%": "50%" gives 0.5, while "50" and "50 %" are
  // refused. from_chars also reads "inf" and "nan", which the isfinite test keeps out.
  if (error != std::errc() || last == begin || std::string_view(last, end - last) != "%" ||
      !std::isfinite(percent)) {
    field.Refuse("expected a number (1 is 100 %) or a percentage such as \"50%\", got " +
                 ShownValue(field.value()));
  }
  return percent / 100.0;
}

// Points and angles reach the module in 16.16 fixed point, which holds
// -32768 to just under 32768; a host saturates what lies beyond.
void NoteFixedRange(const JsonField& field, double value, const char* unit,
                    std::vector<std::string>& warnings) {
  const double stored = FromFixed(ToFixed(value));
  // Rounding to 16.16 moves a value by no more than one step of 1/65536, so a larger gap means it
  // was saturated. 0.1 passes unnoted; 40000 is noted.
  if (std::fabs(stored - value) > 1.0 / 65536.0) {
    warnings.push_back(field.key() + ": " + Decimal(value) + " " + unit +
                       " lies outside the range a host holds, -32768 to 32767.99998; clamped to " +
                       Decimal(stored));
  }
}

// One value of the parameter's kind; out-of-range values are noted.
ParamValue ReadValue(const JsonField& field, const ParamFacts& param,
                     std::vector<std::string>& warnings) {
  switch (param.kind) {
    case ParamKind::kSlider: {
      const double value = ReadSliderNumber(field, param.slider);
      const double low = param.slider.valid_min.value;
      const double high = param.slider.valid_max.value;
      if (value < low || value > high) {
        std::string warning = field.key() + ": " + Decimal(value) +
                              " lies outside the valid range " + Decimal(low) + " to " +
                              Decimal(high) + "; clamped to " +
                              Decimal(std::clamp(value, low, high));
        // Explains the likely slip of writing 50 for 50 %, which this slider reads as 5000 %. With
        // limits 0 and 1 the text says "0 to 1 for the 0 % to 100 % shown".
        if (param.slider.percent) {
          warning += " (scenes give this percent slider as a fraction, " + Decimal(low) + " to " +
                     Decimal(high) + " for the " + Decimal(low * 100) + " % to " +
                     Decimal(high * 100) + " % shown, or as a string such as \"50%\")";
        }
        warnings.push_back(std::move(warning));
      }
      return ParamValue::Scalar(value);
    }
    case ParamKind::kAngle: {
      const double degrees = field.Number();
      NoteFixedRange(field, degrees, "degrees", warnings);
      return ParamValue::Scalar(degrees);
    }
    case ParamKind::kPopup:
      return ParamValue::Scalar(ReadPopup(field, param.popup));
    case ParamKind::kPoint: {
      const std::vector<double> xy = field.Numbers(2, "a point [x, y] in layer pixels");
      // Each coordinate is checked under its own element key, so the warning names [0] or [1]
      // rather than the whole point.
      NoteFixedRange(field.Element(0), xy[0], "pixels", warnings);
      NoteFixedRange(field.Element(1), xy[1], "pixels", warnings);
      return ParamValue::Point(xy[0], xy[1]);
    }
    case ParamKind::kColor: {
      const AEGP_ColorVal color = ReadColor(field);
      if (!ColorInRange(color)) {
        warnings.push_back(field.key() + ": a channel lies outside 0 to 255; clamped");
      }
      return ParamValue::ColorFloat(ToPixelFloat(color));
    }
    default:
      // Refuse does not return, so no value is needed after the switch.
      field.Refuse("this parameter cannot be set in a scene");
  }
}

// A keyframe list is an array of [seconds, value] pairs; a point or a colour
// given as an array holds numbers instead.
bool IsKeyframeList(const JsonField& field) {
  // The first element decides: [10, 20] is a point, [[0, 10], [1, 20]] a keyframe list. The
  // emptiness test must come before the access to element 0.
  return field.IsArray() && !field.value().empty() && field.value()[0].is_array();
}

}  // namespace

std::vector<ParamSetting> ReadParamSettings(const JsonField& section,
                                            const ParamDefinitions& definitions,
                                            std::vector<std::string>& warnings) {
  // DescribeParams has to give one entry per definition in the same order, because the index from
  // IndexOf is used directly in `params` below.
  const std::vector<ParamFacts> params = DescribeParams(definitions);
  const std::vector<std::string> names = SettableNames(params);
  std::vector<ParamSetting> settings;
  for (const auto& [name, unused] : section.Object().items()) {
    const JsonField field = section.Member(name);
    const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
    // Two cases end here: a name the definitions do not know, and one they know but that a scene
    // may not set.
    if (!index || std::find(names.begin(), names.end(), name) == names.end()) {
      field.Refuse("no such parameter" + DidYouMean(name, names) + "; the parameters are " +
                   QuotedList(names));
    }
    const ParamFacts& param = params.at(static_cast<std::size_t>(*index));
    ParamSetting setting;
    setting.index = *index;
    setting.key = field.key();
    if (IsKeyframeList(field)) {
      // Refused even for a list with a single keyframe, as the form alone asks for animation.
      if (param.cannot_vary) {
        field.Refuse("this parameter cannot be keyframed; give a single value");
      }
      setting.keyframed = true;
      for (std::size_t i = 0; i < field.value().size(); ++i) {
        const JsonField key = field.Element(i);
        // Both elements must exist before Element(0) and Element(1) are taken below.
        if (!key.IsArray() || key.value().size() != 2) {
          key.Refuse("expected a keyframe [seconds, value], got " + ShownValue(key.value()));
        }
        // Keys keep the order of the list. A warning about the value of the third keyframe carries
        // a key ending in [2][1].
        setting.keys.push_back({key.Element(0).Number(), ReadValue(key.Element(1), param, warnings)});
      }
    } else {
      // A single value is stored as one key at 0 seconds, with `keyframed` left at its initial
      // value to tell it from a list of one.
      setting.keys.push_back({0.0, ReadValue(field, param, warnings)});
    }
    settings.push_back(std::move(setting));
  }
  return settings;
}

}  // namespace host
