/*
 * Turns the results of the set-up and About commands into plain text with a fixed field order, so
 * that equal answers give equal strings. Each report starts with the command's error code and goes
 * on to the other fields even when that code is not zero. Parameter set-up adds one line per
 * definition, whose tail KindFields chooses by the parameter's kind.
 */
#include "programs/windows_test_host/setup_report.h"

#include <cstdio>
#include <sstream>

#include "host/core/session/param_view.h"

namespace test_host {
namespace {

// Pads to eight digits, so a flag word has the same width whatever its value; a negative value
// prints as its two's complement bits, -1 as 0xFFFFFFFF. The text needs 11 bytes with its
// terminator.
std::string Hex(A_long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Alpha comes first, as in PF_Pixel. std::to_string widens the 8-bit channels to integers, so they
// print as numbers and not as characters: opaque red is 255,255,0,0.
std::string ColorText(const PF_Pixel& c) {
  return std::to_string(c.alpha) + "," + std::to_string(c.red) + "," + std::to_string(c.green) +
         "," + std::to_string(c.blue);
}

// The fields of a parameter's kind; raw 16.16 values, so that any change
// in the least bit shows.
std::string KindFields(const host::ParamFacts& facts) {
  std::ostringstream out;
  switch (facts.kind) {
    case host::ParamKind::kSlider: {
      const host::SliderFacts& slider = facts.slider;
      out << "fixed value=" << slider.value.raw << " valid=" << slider.valid_min.raw << ".."
          << slider.valid_max.raw << " slider=" << slider.slider_min.raw << ".."
          << slider.slider_max.raw << " default=" << slider.dephault.raw
          << " precision=" << slider.precision << " display=" << slider.display_flags;
      break;
    }
    case host::ParamKind::kAngle:
      out << "angle value=" << facts.angle_value.raw << " default=" << facts.angle_default.raw;
      break;
    case host::ParamKind::kCheckbox:
      out << "checkbox value=" << facts.checkbox_value
          << " default=" << (facts.checkbox_default ? 1 : 0);
      break;
    case host::ParamKind::kColor:
      out << "colour value=" << ColorText(facts.color_value)
          << " default=" << ColorText(facts.color_default);
      break;
    case host::ParamKind::kPoint: {
      const host::PointFacts& point = facts.point;
      // The default is a percentage in 16.16, unlike the value before it: 50 percent prints as
      // 3276800.
      out << "point value=" << point.x_value.raw << "," << point.y_value.raw
          << " default=" << point.x_percent.raw << "," << point.y_percent.raw
          << " restrict=" << (point.restrict_bounds ? 1 : 0);
      break;
    }
    case host::ParamKind::kPopup: {
      const host::PopupFacts& popup = facts.popup;
      // The entries joined as registered; none when the module gave no names.
      std::string names;
      for (std::size_t i = 0; i < popup.entries.size(); ++i) {
        names += (i == 0 ? "" : "|") + popup.entries[i];
      }
      // "(none)" keeps a popup without entries apart from one whose single entry is empty, which
      // prints nothing after "names=".
      out << "popup value=" << popup.value << " choices=" << popup.num_choices
          << " default=" << popup.dephault
          << " names=" << (popup.entries.empty() ? "(none)" : names);
      break;
    }
    // A kind without a case above still gets a line, with its type code in place of value fields.
    default:
      out << "kind " << facts.type_code;
      break;
  }
  return out.str();
}

}  // namespace

std::string GlobalSetupReport(const host::CommandResult& global) {
  // The cast only fits my_version to Hex's signed argument; Hex turns it back to unsigned, so the
  // bits stay the same.
  return "error " + std::to_string(global.error) + "\nmy_version " +
         Hex(static_cast<A_long>(global.out_data.my_version)) + "\nout_flags " +
         Hex(global.out_data.out_flags) + "\nout_flags2 " + Hex(global.out_data.out_flags2) + "\n";
}

std::string ParamsSetupReport(const host::CommandResult& setup,
                              const host::ParamDefinitions& definitions) {
  std::ostringstream out;
  // num_params is what the command answered, while the lines below come from the definitions, so a
  // count that differs from them stays visible.
  out << "error " << setup.error << "\nnum_params " << setup.out_data.num_params << "\n";
  for (const host::ParamFacts& facts : host::DescribeParams(definitions)) {
    out << facts.index << " id=" << facts.disk_id << " name=\"" << facts.name
        << "\" flags=" << Hex(facts.param_flags) << " ui_flags=" << Hex(facts.ui_flags) << " "
        << KindFields(facts) << "\n";
  }
  return out.str();
}

std::string AboutReport(const host::CommandResult& about) {
  std::string message;
  // Reads up to the first zero, so return_msg must hold one within its 256 bytes; an empty message
  // leaves the text after "message" blank.
  for (const char* c = about.out_data.return_msg; *c != '\0'; ++c) {
    // Only the carriage return is replaced, by a backslash and an r; other characters, line feeds
    // included, are copied unchanged.
    if (*c == '\r') {
      message += "\\r";
    } else {
      message += *c;
    }
  }
  return "error " + std::to_string(about.error) + "\nmessage " + message + "\n";
}

}  // namespace test_host
