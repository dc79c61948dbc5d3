/*
 * Turns the list of controls into the texts both editors read: Kdenlive's effect XML, and
 * Shotcut's metadata and panel table. Each public function walks the controls in list order and
 * joins one piece of text per control, which the helpers choose by the control's kind. Sliders,
 * angles and points first pass through ShownOf, which works out how a stored fraction from 0 to 1
 * becomes the number a user sees. The functions keep no state between calls, so they can be called
 * in any order.
 */
#include "programs/frei0r/editors/editor_descriptions.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/frei0r/frei0r_api.h"

namespace orbulet_frei0r {
namespace {

// A popup choice with exactly this text is a dividing line, not an entry a user can pick.
constexpr std::string_view kSeparator = "(-";

// Up to ten significant digits without trailing zeros, so 150.0 is written as "150". The decimal
// point follows the process's C locale, which must use a point for the XML and QML to be read
// correctly.
std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Works character by character, so an ampersand it has just written is not escaped again: "in &
// out" becomes "in &amp; out". Apostrophes stay as they are, because the attributes here are
// enclosed in double quotes.
std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JavaScript string literal in single quotes.
std::string Js(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // The backslash needs escaping as well as the quote: a text ending in one would otherwise
    // escape the closing quote.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// Goes by the frei0r type rather than the kind, and so decides which controls Shotcut can
// keyframe.
bool IsNumber(const Control& control) { return control.f0r_type == F0R_PARAM_DOUBLE; }

// How an editor shows a double control: shown = fraction * factor + offset.
struct Shown {
  // With these defaults the shown number is the stored fraction itself.
  double factor = 1.0;
  double offset = 0.0;
  int decimals = 0;
  std::string suffix;
  // The label for users, which may carry a unit. Values are still stored under control.name, so
  // the two must not be swapped.
  std::string name;
};

// The fraction runs from 0 to 1, so factor is the width of the range and offset its low end. For a
// slider from -2 to 2 that gives factor 4 and offset -2, and a stored 0.75 is shown as 0.75 * 4 -
// 2 = 1.
Shown ShownOf(const Control& control) {
  Shown shown;
  shown.name = control.name;
  switch (control.kind) {
    case ControlKind::kSlider: {
      // A percent slider keeps its limits as fractions, so both ends are scaled: 0 to 1 becomes 0
      // to 100.
      const double scale = control.percent ? 100.0 : 1.0;
      shown.factor = (control.high - control.low) * scale;
      shown.offset = control.low * scale;
      shown.decimals = control.decimals;
      if (control.percent) shown.suffix = "%";
      break;
    }
    case ControlKind::kAngle:
      shown.factor = control.high - control.low;
      shown.offset = control.low;
      shown.decimals = control.decimals;
      shown.suffix = "°";
      break;
    case ControlKind::kPointX:
    case ControlKind::kPointY:
      // Percent of the frame: the module's own unit for a point's default.
      shown.factor = 100.0;
      shown.decimals = 1;
      shown.suffix = "%";
      // Only the label gets this addition, which also tells the user which side of the frame the
      // percentage refers to.
      shown.name += control.kind == ControlKind::kPointX ? " (% of width)" : " (% of height)";
      break;
    default: break;
  }
  return shown;
}

// The popup's entries without separators, as (number, text).
std::vector<std::pair<int, std::string>> Entries(const Control& control) {
  std::vector<std::pair<int, std::string>> entries;
  for (std::size_t i = 0; i < control.choices.size(); ++i) {
    if (control.choices[i] != kSeparator) {
      // Numbers start at 1 and count the separators too, so the choices A, separator, B give (1,
      // A) and (3, B). Renumbering without the gaps would make a stored number select another
      // entry.
      entries.emplace_back(static_cast<int>(i + 1), control.choices[i]);
    }
  }
  return entries;
}

std::string KdenliveParameter(const Control& control) {
  const std::string name = XmlEscaped(control.name);
  // Also closes the parameter element, so text placed before it must leave that element open.
  const auto shown_name = [](const std::string& text) {
    return "        <name>" + XmlEscaped(text) + "</name>\n    </parameter>\n";
  };
  switch (control.kind) {
    case ControlKind::kFrameRate: {
      std::string list;
      // The values are joined with semicolons and the display texts with commas. Both lists are
      // matched by position, so they must be built in the same order.
      for (const char* rate : kEditorFrameRates) list += (list.empty() ? "" : ";") + std::string(rate);
      std::string shown;
      for (const char* rate : kEditorFrameRates) shown += (shown.empty() ? "" : ",") + std::string(rate);
      // The default is Kdenlive's own project rate, not the control's default text, which the
      // Shotcut table uses.
      return "    <parameter type=\"list\" name=\"" + name + "\" default=\"" +
             kKdenliveDefaultRate + "\" paramlist=\"" + list + "\">\n        <paramlistdisplay>" +
             shown + "</paramlistdisplay>\n        <comment>Set to the project's frame rate" +
             "</comment>\n" + shown_name("Frame Rate (project fps)");
    }
    case ControlKind::kTimeUnit:
      // Left at its default: MLT passes seconds, which the filter knows by
      // itself (and Kdenlive stores a fixed text as the number 0).
      return "";
    case ControlKind::kTimeOffset:
      // MLT's times start at the filter's in-point.
      return "    <parameter type=\"fixed\" name=\"" + name + "\" default=\"0\"/>\n";
    case ControlKind::kPopup: {
      std::string values;
      std::string texts;
      // The values are the entry numbers from Entries, gaps included, and the default text has to
      // be one of them.
      for (const auto& [number, text] : Entries(control)) {
        values += (values.empty() ? "" : ";") + std::to_string(number);
        texts += (texts.empty() ? "" : ",") + XmlEscaped(text);
      }
      return "    <parameter type=\"list\" name=\"" + name + "\" default=\"" +
             control.default_text + "\" paramlist=\"" + values + "\">\n        <paramlistdisplay>" +
             texts + "</paramlistdisplay>\n" + shown_name(control.name);
    }
    case ControlKind::kColor:
      return "    <parameter type=\"color\" name=\"" + name + "\" default=\"" +
             control.default_text + "\">\n" + shown_name(control.name);
    case ControlKind::kCheckbox:
      return "    <parameter type=\"bool\" name=\"" + name + "\" default=\"" +
             control.default_text + "\">\n" + shown_name(control.name);
    default: {
      // Kdenlive 22.12 shows an animated value as stored x factor and
      // ignores an offset, so a range that does not start at 0 is shown
      // shifted to start there, and its name says by how much.
      const Shown shown = ShownOf(control);
      std::string label = shown.name;
      if (shown.offset != 0.0) {
        char amount[48];
        // Prints the size alone; the sign is added below. An offset of -2 with one decimal gives
        // "2.0" here.
        std::snprintf(amount, sizeof amount, "%.*f", shown.decimals, std::abs(shown.offset));
        // Trailing zeros dropped: "+2", "-0.001".
        std::string text = amount;
        // Without this check a whole number would lose digits that count: "720" would become "72".
        if (text.find('.') != std::string::npos) {
          text.erase(text.find_last_not_of('0') + 1);
          // "2.0" has become "2." by now, so the point goes too.
          if (text.back() == '.') text.pop_back();
        }
        // The sign is the opposite of the offset's, as it tells how far the shown number lies from
        // the real one. With offset -2 a real 1 is shown as 3, hence "+2".
        label += std::string(" (shown ") + (shown.offset < 0 ? "+" : "-") + text + ")";
      }
      // The default stays a stored fraction while the maximum is in shown units: 0.6666666667 with
      // factor 150 appears as 100.
      std::string text = "    <parameter type=\"animated\" name=\"" + name + "\" default=\"" +
                         control.default_text + "\" min=\"0\" max=\"" + Number(shown.factor) +
                         "\" factor=\"" + Number(shown.factor) + "\" decimals=\"" +
                         std::to_string(shown.decimals) + "\"";
      if (!shown.suffix.empty()) text += " suffix=\"" + XmlEscaped(shown.suffix) + "\"";
      return text + ">\n" + shown_name(label);
    }
  }
}

// Gives one row of the panel's table as a JavaScript object. The kind field tells which other
// fields the row has, so a new kind or field here needs its counterpart in the panel template.
std::string ShotcutControl(const Control& control) {
  std::string entry = "        {name: " + Js(control.name) + ", ";
  switch (control.kind) {
    case ControlKind::kFrameRate: return entry + "kind: 'rate', fallback: " + Js(control.default_text) + "},\n";
    case ControlKind::kTimeUnit:
    // The time unit gets a row too, although the Kdenlive description leaves it out.
    case ControlKind::kTimeOffset: return entry + "kind: 'fixed', value: " + Js(control.default_text) + "},\n";
    case ControlKind::kPopup: {
      std::string values, texts;
      for (const auto& [number, text] : Entries(control)) {
        // Entry numbers are quoted because the default value below is quoted as well; both are
        // strings and compare as such.
        values += (values.empty() ? "" : ", ") + Js(std::to_string(number));
        texts += (texts.empty() ? "" : ", ") + Js(text);
      }
      return entry + "kind: 'popup', values: [" + values + "], texts: [" + texts +
             "], value: " + Js(control.default_text) + "},\n";
    }
    case ControlKind::kColor: return entry + "kind: 'color', value: " + Js(control.default_text) + "},\n";
    // Written without quotes, so the default text must itself be a valid JavaScript literal.
    case ControlKind::kCheckbox: return entry + "kind: 'checkbox', value: " + control.default_text + "},\n";
    default: {
      const Shown shown = ShownOf(control);
      // The offset is a field of its own here, so the label needs no note about a shifted range.
      return entry + "kind: 'number', label: " + Js(shown.name) + ", factor: " +
             Number(shown.factor) + ", offset: " + Number(shown.offset) + ", decimals: " +
             std::to_string(shown.decimals) + ", suffix: " + Js(shown.suffix) +
             ", value: " + control.default_text + "},\n";
    }
  }
}

}  // namespace

std::string KdenliveEffectXml(const std::vector<Control>& controls) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE kpartgui>\n"
      "<effect LC_NUMERIC=\"C\" tag=\"frei0r.orbulet\" id=\"frei0r.orbulet\" type=\"video\">\n"
      "    <name>Orbulet</name>\n"
      "    <description>Blobby metal particles that merge into one lit surface showing the "
      "clip refracted through it; transparent outside the blobs</description>\n"
      "    <author>VQ Orbulet</author>\n";
  // A control may add nothing: the time unit yields an empty string.
  for (const Control& control : controls) xml += KdenliveParameter(control);
  return xml + "</effect>\n";
}

std::string ShotcutMetaQml(const std::vector<Control>& controls) {
  std::string properties, parameters;
  for (const Control& control : controls) {
    // Controls that are not numbers are left out of both lists, so they get no keyframes.
    if (!IsNumber(control)) continue;
    properties += (properties.empty() ? "" : ", ") + Js(control.name);
    // The name is the label with its unit, the property the key the value is stored under. The
    // limits are 0 and 1 because keyframes hold the stored fraction, not the shown number.
    parameters += std::string(parameters.empty() ? "" : ",\n") +
                  "            Parameter {\n                name: " + Js(ShownOf(control).name) +
                  "\n                property: " + Js(control.name) +
                  "\n                isCurve: true\n                minimum: 0\n"
                  "                maximum: 1\n            }";
  }
  return "import QtQuick 2.0\nimport org.shotcut.qml 1.0\n\n"
         "// Generated from the frei0r filter's controls.\n"
         "Metadata {\n"
         "    type: Metadata.Filter\n"
         "    name: 'Orbulet'\n"
         "    keywords: 'orbulet particles blobs metal liquid refraction'\n"
         "    mlt_service: 'frei0r.orbulet'\n"
         "    qml: 'ui.qml'\n"
         "    keyframes {\n"
         "        allowAnimateIn: true\n"
         "        allowAnimateOut: true\n"
         "        simpleProperties: [" + properties + "]\n"
         "        parameters: [\n" + parameters + "\n        ]\n"
         "    }\n"
         "}\n";
}

// Replaces the first marker with the table and keeps the text on both sides unchanged. A template
// without the marker throws, rather than giving a panel without controls.
std::string ShotcutUiQml(const std::vector<Control>& controls, const std::string& ui_template) {
  const std::string marker = "@CONTROLS@";
  const std::size_t at = ui_template.find(marker);
  if (at == std::string::npos) {
    throw std::runtime_error("the Shotcut panel template has no " + marker + " line");
  }
  // The first line has no indentation of its own, because the spaces before the marker in the
  // template already stand there.
  std::string table = "// Generated from the frei0r filter's controls.\n    property var controls: [\n";
  // Each row ends in a comma, the last one too; JavaScript allows that and adds no empty element.
  for (const Control& control : controls) table += ShotcutControl(control);
  table += "    ]";
  return ui_template.substr(0, at) + table + ui_template.substr(at + marker.size());
}

}  // namespace orbulet_frei0r
