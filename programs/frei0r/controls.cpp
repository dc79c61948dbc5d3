#include "programs/frei0r/controls.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "programs/frei0r/frei0r_api.h"
#include "host/core/session/fixed_point.h"

namespace orbulet_frei0r {
namespace {

using host::FromFixed;
using host::ParamDefinitions;

// A popup entry that draws a separator line instead of offering a choice.
constexpr std::string_view kSeparator = "(-";

std::string Decimals(double value, int precision) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 6), value);
  return text;
}

// Digits enough that a host handing the fraction back as written gets the
// same 16.16 slider value: 0.2, 0.46875, 0.6666666667.
std::string Fraction(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool Settable(const PF_ParamDef& def) {
  return def.param_type != PF_Param_LAYER && def.param_type != PF_Param_GROUP_START &&
         def.param_type != PF_Param_GROUP_END;
}

Control SliderControl(PF_ParamIndex index, const PF_ParamDef& def) {
  const PF_FixedSliderDef& fd = def.u.fd;
  const bool percent = (fd.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
  Control control{def.name, {}, F0R_PARAM_DOUBLE, ControlKind::kSlider, index,
                  FromFixed(fd.slider_min), FromFixed(fd.slider_max), {}};
  // Percent sliders hold 0..1 and show 0..100 %.
  const auto shown = [&](double value) {
    return percent ? Decimals(value * 100.0, fd.precision) + " %" : Decimals(value, fd.precision);
  };
  const double dephault = FromFixed(fd.dephault);
  control.explanation = "0 to 1 spans " + shown(control.low) + " to " + shown(control.high) +
                        "; default " + shown(dephault) + " (" +
                        Fraction((dephault - control.low) / (control.high - control.low)) + ")";
  return control;
}

Control AngleControl(PF_ParamIndex index, const PF_ParamDef& def) {
  const double dephault = FromFixed(def.u.ad.dephault);
  return {def.name,
          "degrees: 0 to 1 spans " + Decimals(kAngleLow, 0) + " to " + Decimals(kAngleHigh, 0) +
              " (0.5 is 0 degrees); default " + Decimals(dephault, 1) + " (" +
              Fraction((dephault - kAngleLow) / (kAngleHigh - kAngleLow)) + ")",
          F0R_PARAM_DOUBLE, ControlKind::kAngle, index, kAngleLow, kAngleHigh, {}};
}

// A point's defaults are percent of the layer.
Control PointControl(PF_ParamIndex index, const PF_ParamDef& def, bool x) {
  const double dephault = FromFixed(x ? def.u.td.x_dephault : def.u.td.y_dephault) / 100.0;
  return {std::string(def.name) + (x ? " X" : " Y"),
          std::string(x ? "horizontal" : "vertical") + " position as a fraction of the frame's " +
              (x ? "width (0 left, 1 right)" : "height (0 top, 1 bottom)") + "; default " +
              Fraction(dephault),
          F0R_PARAM_DOUBLE, x ? ControlKind::kPointX : ControlKind::kPointY, index, 0.0, 1.0, {}};
}

Control PopupControl(PF_ParamIndex index, const PF_ParamDef& def) {
  Control control{def.name, "an entry's text or number:", F0R_PARAM_STRING, ControlKind::kPopup,
                  index, 0.0, 1.0, host::PopupChoices(def)};
  const char* separator = " ";
  for (std::size_t i = 0; i < control.choices.size(); ++i) {
    if (control.choices[i] != kSeparator) {
      control.explanation += separator + std::to_string(i + 1) + " " + control.choices[i];
      separator = ", ";
    }
  }
  const auto dephault = static_cast<std::size_t>(def.u.pd.dephault);
  if (dephault >= 1 && dephault <= control.choices.size()) {
    control.explanation += "; default " + control.choices[dephault - 1];
  }
  return control;
}

Control ColorControl(PF_ParamIndex index, const PF_ParamDef& def) {
  const PF_Pixel& c = def.u.cd.dephault;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.red, c.green, c.blue);
  return {def.name, std::string("colour; default #") + hex, F0R_PARAM_COLOR, ControlKind::kColor,
          index, 0.0, 1.0, {}};
}

Control CheckboxControl(PF_ParamIndex index, const PF_ParamDef& def) {
  return {def.name, def.u.bd.dephault != 0 ? "on or off; default on" : "on or off; default off",
          F0R_PARAM_BOOL, ControlKind::kCheckbox, index, 0.0, 1.0, {}};
}

void AppendControls(PF_ParamIndex index, const PF_ParamDef& def, std::vector<Control>& out) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: out.push_back(SliderControl(index, def)); break;
    case PF_Param_ANGLE: out.push_back(AngleControl(index, def)); break;
    case PF_Param_POINT:
      out.push_back(PointControl(index, def, true));
      out.push_back(PointControl(index, def, false));
      break;
    case PF_Param_POPUP: out.push_back(PopupControl(index, def)); break;
    case PF_Param_COLOR: out.push_back(ColorControl(index, def)); break;
    case PF_Param_CHECKBOX: out.push_back(CheckboxControl(index, def)); break;
    default:
      throw std::runtime_error(std::string("parameter \"") + def.name + "\" is of a kind (" +
                               std::to_string(def.param_type) +
                               ") the frei0r filter cannot offer");
  }
}

}  // namespace

std::vector<Control> BuildControls(const ParamDefinitions& definitions) {
  std::vector<Control> controls = {
      {"Frame Rate",
       "frames per second of the clip, a whole number, a ratio such as 30000/1001 or a decimal "
       "such as 29.97 (an NTSC rate), each term at most 1000000: the host's frame at n / rate "
       "seconds renders as frame n; default 30",
       F0R_PARAM_STRING, ControlKind::kFrameRate, 0, 0.0, 1.0, {}},
      {"Time Unit",
       "unit of the host's frame times: auto (the calling host's: ms for ffmpeg, s for MLT, "
       "GStreamer and others), ms or s; default auto",
       F0R_PARAM_STRING, ControlKind::kTimeUnit, 0, 0.0, 1.0, {}},
  };
  std::vector<bool> offered(static_cast<std::size_t>(definitions.size()), false);
  for (std::string_view name : kPublishedParameters) {
    const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
    if (!index || !Settable(definitions.at(*index))) {
      throw std::runtime_error("the module has no parameter \"" + std::string(name) +
                               "\", which the frei0r filter publishes");
    }
    AppendControls(*index, definitions.at(*index), controls);
    offered[static_cast<std::size_t>(*index)] = true;
  }
  controls.push_back(
      {"Time Offset",
       "seconds added to every host frame time, for hosts whose times do not start at the "
       "clip's start (-10 renders the host's 10 s as the effect's 0 s); default 0",
       F0R_PARAM_STRING, ControlKind::kTimeOffset, 0, 0.0, 1.0, {}});
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    if (!offered[static_cast<std::size_t>(index)] && Settable(definitions.at(index))) {
      AppendControls(index, definitions.at(index), controls);
    }
  }
  return controls;
}

}  // namespace orbulet_frei0r
