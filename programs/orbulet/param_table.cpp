#include "programs/orbulet/param_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "host/core/session/fixed_point.h"

namespace cli {
namespace {

using nlohmann::json;
using host::FromFixed;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Decimals without trailing zeros, for ranges and angles.
std::string Short(double value) { return Format("%.10g", value); }

bool IsPercent(const PF_FixedSliderDef& slider) {
  return (slider.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
}

std::vector<std::string> FlagNames(const PF_ParamDef& def) {
  std::vector<std::string> names;
  if (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) names.emplace_back("cannot vary");
  if (def.flags & PF_ParamFlag_SUPERVISE) names.emplace_back("supervised");
  if (def.flags & PF_ParamFlag_COLLAPSE_TWIRLY) names.emplace_back("collapsed");
  if (def.ui_flags & PF_PUI_DISABLED) names.emplace_back("starts disabled");
  if (def.param_type == PF_Param_FIX_SLIDER && IsPercent(def.u.fd)) {
    names.emplace_back("shown as percent");
  }
  return names;
}

json FixedValue(PF_Fixed raw, int precision, bool percent) {
  return {{"raw", raw}, {"value", FromFixed(raw)}, {"shown", ShownFixed(raw, precision, percent)}};
}

json Range(PF_Fixed low, PF_Fixed high, int precision, bool percent) {
  return {{"min", FixedValue(low, precision, percent)}, {"max", FixedValue(high, precision, percent)}};
}

json Pixel(const PF_Pixel& pixel) {
  return {{"alpha", pixel.alpha}, {"red", pixel.red}, {"green", pixel.green}, {"blue", pixel.blue}};
}

void AddKindFields(const PF_ParamDef& def, json& entry) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: {
      const PF_FixedSliderDef& slider = def.u.fd;
      const bool percent = IsPercent(slider);
      entry["valid_range"] = Range(slider.valid_min, slider.valid_max, slider.precision, percent);
      entry["slider_range"] = Range(slider.slider_min, slider.slider_max, slider.precision, percent);
      entry["default"] = FixedValue(slider.dephault, slider.precision, percent);
      entry["precision"] = slider.precision;
      entry["display"] = percent ? "percent" : "value";
      // What a scene file gives: the stored value, a fraction for percent
      // sliders.
      entry["scene_range"] = {FromFixed(slider.valid_min), FromFixed(slider.valid_max)};
      break;
    }
    case PF_Param_ANGLE:
      entry["default"] = {{"raw", def.u.ad.dephault}, {"degrees", FromFixed(def.u.ad.dephault)}};
      break;
    case PF_Param_COLOR:
      entry["default"] = Pixel(def.u.cd.dephault);
      break;
    case PF_Param_POINT:
      // Point defaults are percent of the layer's width and height.
      entry["default"] = {{"x_percent", FromFixed(def.u.td.x_dephault)},
                          {"y_percent", FromFixed(def.u.td.y_dephault)}};
      entry["restrict_bounds"] = def.u.td.restrict_bounds != 0;
      break;
    case PF_Param_POPUP: {
      const std::vector<std::string> entries = host::PopupChoices(def);
      entry["entries"] = entries;
      entry["num_choices"] = def.u.pd.num_choices;
      const int choice = def.u.pd.dephault;
      entry["default"] = {{"choice", choice}};
      if (choice >= 1 && choice <= static_cast<int>(entries.size())) {
        entry["default"]["entry"] = entries[static_cast<std::size_t>(choice - 1)];
      }
      break;
    }
    default:
      break;
  }
}

std::string RangeText(PF_Fixed low, PF_Fixed high, const PF_FixedSliderDef& slider) {
  return ShownFixed(low, slider.precision, IsPercent(slider)) + " to " +
         ShownFixed(high, slider.precision, IsPercent(slider));
}

std::string DefaultText(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      return ShownFixed(def.u.fd.dephault, def.u.fd.precision, IsPercent(def.u.fd));
    case PF_Param_ANGLE:
      return Short(FromFixed(def.u.ad.dephault)) + " deg";
    case PF_Param_COLOR: {
      const PF_Pixel& c = def.u.cd.dephault;
      char text[40];
      std::snprintf(text, sizeof text, "#%02X%02X%02X (alpha %d)", c.red, c.green, c.blue, c.alpha);
      return text;
    }
    case PF_Param_POINT:
      return Short(FromFixed(def.u.td.x_dephault)) + "%, " + Short(FromFixed(def.u.td.y_dephault)) +
             "% of the layer";
    case PF_Param_POPUP: {
      const std::vector<std::string> entries = host::PopupChoices(def);
      const int choice = def.u.pd.dephault;
      std::string text = std::to_string(choice);
      if (choice >= 1 && choice <= static_cast<int>(entries.size())) {
        text += " \"" + entries[static_cast<std::size_t>(choice - 1)] + "\"";
      }
      return text + " of " + std::to_string(def.u.pd.num_choices);
    }
    default:
      return "";
  }
}

// "1 Explosive, 2 Twirl, 3 (separator), ...": "(-" draws a separator line
// that still takes a number.
std::string NumberedChoices(const PF_ParamDef& def) {
  const std::vector<std::string> entries = host::PopupChoices(def);
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " +
            (entries[i] == "(-" ? "(separator)" : entries[i]);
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

std::string KindName(PF_ParamType type) {
  switch (type) {
    case PF_Param_LAYER: return "layer";
    case PF_Param_FIX_SLIDER: return "fixed slider";
    case PF_Param_ANGLE: return "angle";
    case PF_Param_COLOR: return "colour";
    case PF_Param_POINT: return "point";
    case PF_Param_POPUP: return "popup";
    case PF_Param_GROUP_START: return "group start";
    case PF_Param_GROUP_END: return "group end";
    default: return "kind " + std::to_string(type);
  }
}

std::string ShownFixed(PF_Fixed raw, int precision, bool percent) {
  const double value = FromFixed(raw) * (percent ? 100.0 : 1.0);
  char format[16];
  std::snprintf(format, sizeof format, "%%.%df", std::clamp(precision, 0, 9));
  return Format(format, value) + (percent ? " %" : "");
}

nlohmann::json ParamsJson(const host::ParamDefinitions& definitions) {
  json params = json::array();
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    const PF_ParamDef& def = definitions.at(index);
    json entry = {{"index", index},
                  {"name", def.name},
                  {"disk_id", def.id},
                  {"kind", KindName(def.param_type)},
                  {"kind_code", def.param_type},
                  {"flags", FlagNames(def)},
                  {"param_flags", def.flags},
                  {"ui_flags", def.ui_flags}};
    AddKindFields(def, entry);
    params.push_back(std::move(entry));
  }
  return params;
}

std::string ParamsTable(const host::ParamDefinitions& definitions) {
  using Row = std::array<std::string, 8>;
  std::vector<Row> rows = {
      {"Index", "Name", "Disk id", "Kind", "Valid range", "Slider range", "Default", "Flags"}};
  std::vector<std::string> popups;
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    const PF_ParamDef& def = definitions.at(index);
    Row row{std::to_string(index), def.name, index == 0 ? "" : std::to_string(def.id),
            KindName(def.param_type), "", "", DefaultText(def), Joined(FlagNames(def))};
    if (def.param_type == PF_Param_FIX_SLIDER) {
      row[4] = RangeText(def.u.fd.valid_min, def.u.fd.valid_max, def.u.fd);
      if (IsPercent(def.u.fd)) {
        // Scenes give the stored fraction, not the percentage shown.
        row[4] += " (scene " + Short(FromFixed(def.u.fd.valid_min)) + " to " +
                  Short(FromFixed(def.u.fd.valid_max)) + ")";
      }
      row[5] = RangeText(def.u.fd.slider_min, def.u.fd.slider_max, def.u.fd);
    } else if (def.param_type == PF_Param_POPUP) {
      // The popup entries are long; they go below the table instead of
      // widening the range column.
      popups.push_back(row[1] + ": " + NumberedChoices(def));
      row[4] = "see below";
    } else if (def.param_type == PF_Param_GROUP_END) {
      row[1] = "(end of group)";
    }
    rows.push_back(std::move(row));
  }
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
        cell.resize(widths[c] + 2, ' ');
      }
      line += cell;
    }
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
