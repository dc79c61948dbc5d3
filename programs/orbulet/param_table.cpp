/*
 * Turns the module's parameter definitions into two views, a JSON array and a text table. Both
 * walk DescribeParams in order and take names, flags and shown values from the same helpers, so a
 * value reads alike in both. For JSON, AddKindFields adds the keys that depend on the kind. The
 * table collects all rows as text before it measures and pads the columns, and holds the popup
 * choices back for a list below. The functions keep no state between calls.
 */
#include "programs/orbulet/param_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "host/core/session/color_text.h"
#include "host/core/session/fixed_point.h"

namespace cli {
namespace {

using nlohmann::json;
using host::FromFixed;

// `format` must take exactly one double. snprintf cuts text that would pass 63 characters and
// still ends it with a null.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Decimals without trailing zeros, for ranges and angles.
std::string Short(double value) { return Format("%.10g", value); }

// Gives an empty list when nothing is set, which becomes [] in the JSON and an empty cell in the
// table.
std::vector<std::string> FlagNames(const host::ParamFacts& param) {
  std::vector<std::string> names;
  if (param.cannot_vary) names.emplace_back("cannot vary");
  if (param.supervised) names.emplace_back("supervised");
  if (param.collapsed) names.emplace_back("collapsed");
  if (param.starts_disabled) names.emplace_back("starts disabled");
  // The kind is tested first because `percent` belongs to the slider facts.
  if (param.kind == host::ParamKind::kSlider && param.slider.percent) {
    names.emplace_back("shown as percent");
  }
  return names;
}

// Keeps three forms because rounding loses information: raw 0x2666 is 9830, its value is 9830 /
// 65536 = 0.149993896484375, and at 2 decimals it shows as "0.15".
json FixedValue(const host::FixedNumber& number, int precision, bool percent) {
  return {{"raw", number.raw},
          {"value", number.value},
          {"shown", ShownFixed(number.raw, precision, percent)}};
}

json Range(const host::FixedNumber& low, const host::FixedNumber& high,
           const host::SliderFacts& slider) {
  return {{"min", FixedValue(low, slider.precision, slider.percent)},
          {"max", FixedValue(high, slider.precision, slider.percent)}};
}

json Pixel(const PF_Pixel& pixel) {
  return {{"alpha", pixel.alpha}, {"red", pixel.red}, {"green", pixel.green}, {"blue", pixel.blue}};
}

// Kinds without a case, such as the layer and the groups, get no extra keys, so a reader of the
// JSON must not expect "default" in every object.
void AddKindFields(const host::ParamFacts& param, json& entry) {
  switch (param.kind) {
    case host::ParamKind::kSlider: {
      const host::SliderFacts& slider = param.slider;
      entry["valid_range"] = Range(slider.valid_min, slider.valid_max, slider);
      // The slider's range can be narrower than what is valid: a parameter may accept 0 to 1024
      // while its slider runs from 0 to 2.
      entry["slider_range"] = Range(slider.slider_min, slider.slider_max, slider);
      entry["default"] = FixedValue(slider.dephault, slider.precision, slider.percent);
      entry["precision"] = slider.precision;
      entry["display"] = slider.percent ? "percent" : "value";
      // What a scene file gives: the stored value, a fraction for percent
      // sliders.
      entry["scene_range"] = {slider.valid_min.value, slider.valid_max.value};
      break;
    }
    case host::ParamKind::kAngle:
      entry["default"] = {{"raw", param.angle_default.raw}, {"degrees", param.angle_default.value}};
      break;
    case host::ParamKind::kColor:
      entry["default"] = Pixel(param.color_default);
      break;
    case host::ParamKind::kPoint:
      // Point defaults are percent of the layer's width and height.
      entry["default"] = {{"x_percent", param.point.x_percent.value},
                          {"y_percent", param.point.y_percent.value}};
      entry["restrict_bounds"] = param.point.restrict_bounds;
      break;
    case host::ParamKind::kPopup: {
      const host::PopupFacts& popup = param.popup;
      entry["entries"] = popup.entries;
      entry["num_choices"] = popup.num_choices;
      // The inner pair begins with a string, so nlohmann builds an object and not an array, and
      // "entry" can be added to it.
      entry["default"] = {{"choice", popup.dephault}};
      // Without a text for the default, the key is left out instead of being written as "".
      if (const std::string text = popup.DefaultEntry(); !text.empty()) {
        entry["default"]["entry"] = text;
      }
      break;
    }
    default:
      break;
  }
}

std::string RangeText(const host::FixedNumber& low, const host::FixedNumber& high,
                      const host::SliderFacts& slider) {
  return ShownFixed(low.raw, slider.precision, slider.percent) + " to " +
         ShownFixed(high.raw, slider.precision, slider.percent);
}

// Kinds that have no default give an empty cell.
std::string DefaultText(const host::ParamFacts& param) {
  switch (param.kind) {
    case host::ParamKind::kSlider:
      return ShownFixed(param.slider.dephault.raw, param.slider.precision, param.slider.percent);
    case host::ParamKind::kAngle:
      return Short(param.angle_default.value) + " deg";
    case host::ParamKind::kColor:
      return host::HexColor(param.color_default) + " (alpha " +
             std::to_string(param.color_default.alpha) + ")";
    case host::ParamKind::kPoint:
      return Short(param.point.x_percent.value) + "%, " + Short(param.point.y_percent.value) +
             "% of the layer";
    // Choice 1 of two entries, the first being Effect Light, reads: 1 "Effect Light" of 2.
    case host::ParamKind::kPopup: {
      const host::PopupFacts& popup = param.popup;
      std::string text = std::to_string(popup.dephault);
      if (const std::string entry = popup.DefaultEntry(); !entry.empty()) {
        text += " \"" + entry + "\"";
      }
      return text + " of " + std::to_string(popup.num_choices);
    }
    default:
      return "";
  }
}

// "1 Explosive, 2 Twirl, 3 (separator), ...": "(-" draws a separator line
// that still takes a number.
std::string NumberedChoices(const host::PopupFacts& popup) {
  std::string text;
  // Choices count from 1 while the vector counts from 0. Separators are listed too, since dropping
  // one would make the numbering look broken.
  for (std::size_t i = 0; i < popup.entries.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " +
            (popup.IsSeparator(i) ? "(separator)" : popup.entries[i]);
  }
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : ", ") + item;
  }
  return text;
}

}  // namespace

std::string KindName(const host::ParamFacts& param) {
  switch (param.kind) {
    case host::ParamKind::kLayer: return "layer";
    case host::ParamKind::kSlider: return "fixed slider";
    case host::ParamKind::kAngle: return "angle";
    case host::ParamKind::kColor: return "colour";
    case host::ParamKind::kPoint: return "point";
    case host::ParamKind::kPopup: return "popup";
    case host::ParamKind::kGroupStart: return "group start";
    case host::ParamKind::kGroupEnd: return "group end";
    // An unknown kind keeps its code, so two different ones can still be told apart.
    default: return "kind " + std::to_string(param.type_code);
  }
}

// Percent scales before rounding: raw 65536 is 1.0, times 100, and shows as "100.0 %" at 1
// decimal.
std::string ShownFixed(PF_Fixed raw, int precision, bool percent) {
  const double value = FromFixed(raw) * (percent ? 100.0 : 1.0);
  char format[16];
  // Builds a format such as "%.2f"; the doubled percent sign stands for one. The clamp holds the
  // precision to a single digit, so the format fits its 16 bytes and the number fits the buffer in
  // Format: -1 gives 0 decimals, 12 gives 9.
  std::snprintf(format, sizeof format, "%%.%df", std::clamp(precision, 0, 9));
  return Format(format, value) + (percent ? " %" : "");
}

nlohmann::json ParamsJson(const host::ParamDefinitions& definitions) {
  // Starting from an explicit array makes an empty set print as [] and not null.
  json params = json::array();
  for (const host::ParamFacts& param : host::DescribeParams(definitions)) {
    // The names in "flags" cover just the cases FlagNames knows; the raw numbers beside them keep
    // all the bits.
    json entry = {{"index", param.index},
                  {"name", param.name},
                  {"disk_id", param.disk_id},
                  {"kind", KindName(param)},
                  {"kind_code", param.type_code},
                  {"flags", FlagNames(param)},
                  {"param_flags", param.param_flags},
                  {"ui_flags", param.ui_flags}};
    AddKindFields(param, entry);
    params.push_back(std::move(entry));
  }
  return params;
}

std::string ParamsTable(const host::ParamDefinitions& definitions) {
  using Row = std::array<std::string, 8>;
  // The headings are an ordinary first row, so they count in the widths and are padded like the
  // rest.
  std::vector<Row> rows = {
      {"Index", "Name", "Disk id", "Kind", "Valid range", "Slider range", "Default", "Flags"}};
  std::vector<std::string> popups;
  for (const host::ParamFacts& param : host::DescribeParams(definitions)) {
    const PF_ParamIndex index = param.index;
    // Index 0 is the layer, whose disk id is left blank. Cells 4 and 5, the two ranges, start
    // empty and are filled below for the kinds that have something to put there.
    Row row{std::to_string(index), param.name, index == 0 ? "" : std::to_string(param.disk_id),
            KindName(param), "", "", DefaultText(param), Joined(FlagNames(param))};
    if (param.kind == host::ParamKind::kSlider) {
      const host::SliderFacts& slider = param.slider;
      row[4] = RangeText(slider.valid_min, slider.valid_max, slider);
      if (slider.percent) {
        // Scenes give the stored fraction, not the percentage shown.
        row[4] += " (scene " + Short(slider.valid_min.value) + " to " +
                  Short(slider.valid_max.value) + ")";
      }
      row[5] = RangeText(slider.slider_min, slider.slider_max, slider);
    } else if (param.kind == host::ParamKind::kPopup) {
      // The popup entries are long; they go below the table instead of
      // widening the range column.
      popups.push_back(row[1] + ": " + NumberedChoices(param.popup));
      row[4] = "see below";
    } else if (param.kind == host::ParamKind::kGroupEnd) {
      row[1] = "(end of group)";
    }
    rows.push_back(std::move(row));
  }
  // The braces zero the widths, which the max below reads before anything else sets them.
  std::array<std::size_t, 8> widths{};
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  std::string table;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string cell = row[c];
      if (c + 1 < row.size()) {
        // The width is the column's longest cell, so resize never shortens one; the 2 is the gap
        // to the next column. The last column needs no padding.
        cell.resize(widths[c] + 2, ' ');
      }
      line += cell;
    }
    // Drops the padding left when the last cells are empty. For a line of blanks find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + "\n";
  }
  table += "\nPopup entries (a scene gives the text or the number):\n";
  for (const std::string& popup : popups) {
    table += "  " + popup + "\n";
  }
  return table;
}

}  // namespace cli
