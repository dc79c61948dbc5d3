/*
 * Turns the module's parameter definitions into the ordered list of controls the filter publishes.
 * BuildControls has the definitions described as ParamFacts and passes each chosen parameter to
 * AppendControls, which picks the builder for its kind. The builders start from MakeControl and
 * then fill in the default, the step and the explanation a user reads. The order in which controls
 * are appended becomes their position, so the sequence of steps in BuildControls matters as much
 * as their content.
 */
#include "programs/frei0r/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "programs/frei0r/frei0r_api.h"
#include "host/core/session/color_text.h"
#include "host/core/session/param_view.h"

namespace orbulet_frei0r {
namespace {

using host::ParamDefinitions;
using host::ParamFacts;
using host::ParamKind;

// The precision is held to 0..6, the same range SliderControl uses for `decimals`, so the
// explanation and the control agree on the digits.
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

// Sets the fields that every kind has. Step, decimals, percent and the defaults keep the struct's
// initial values until the calling builder sets them.
Control MakeControl(std::string name, std::string explanation, int f0r_type, ControlKind kind,
                    PF_ParamIndex param, double low, double high,
                    std::vector<std::string> choices = {}) {
  Control control;
  control.name = std::move(name);
  control.explanation = std::move(explanation);
  control.f0r_type = f0r_type;
  control.kind = kind;
  control.param = param;
  control.low = low;
  control.high = high;
  control.choices = std::move(choices);
  return control;
}

// Time controls have no module parameter: index 0 and the range 0..1 are placeholders, and code
// that walks the controls must go by kind before using `param`.
Control TimeControl(std::string name, std::string explanation, ControlKind kind,
                    std::string dephault) {
  Control control =
      MakeControl(std::move(name), std::move(explanation), F0R_PARAM_STRING, kind, 0, 0.0, 1.0);
  control.default_text = std::move(dephault);
  return control;
}

// The default is stored as its place in the slider's range: for -2..2 with default 1 that is (1 +
// 2) / 4 = 0.75. Low and high stay in store units, and just the explanation is scaled to percent.
Control SliderControl(const ParamFacts& param) {
  const host::SliderFacts& slider = param.slider;
  Control control = MakeControl(param.name, {}, F0R_PARAM_DOUBLE, ControlKind::kSlider,
                                param.index, slider.slider_min.value, slider.slider_max.value);
  // Percent sliders hold 0..1 and show 0..100 %.
  const auto shown = [&](double value) {
    return slider.percent ? Decimals(value * 100.0, slider.precision) + " %"
                          : Decimals(value, slider.precision);
  };
  const double dephault = slider.dephault.value;
  control.default_fraction = (dephault - control.low) / (control.high - control.low);
  control.default_text = Fraction(control.default_fraction);
  control.explanation = "0 to 1 spans " + shown(control.low) + " to " + shown(control.high) +
                        "; default " + shown(dephault) + " (" + control.default_text + ")";
  control.percent = slider.percent;
  control.decimals = std::clamp(slider.precision, 0, 6);
  // A percent slider with one decimal shows steps of 0.1 %, which is 0.001 in store units, hence
  // the two extra places.
  control.step = std::pow(10.0, -(control.decimals + (slider.percent ? 2 : 0)));
  return control;
}

// The range is fixed by kAngleLow and kAngleHigh, not taken from the parameter, so a default of
// 360 degrees becomes 1080 / 1440 = 0.75.
Control AngleControl(const ParamFacts& param) {
  const double dephault = param.angle_default.value;
  Control control = MakeControl(param.name, {}, F0R_PARAM_DOUBLE, ControlKind::kAngle,
                                param.index, kAngleLow, kAngleHigh);
  control.default_fraction = (dephault - kAngleLow) / (kAngleHigh - kAngleLow);
  control.default_text = Fraction(control.default_fraction);
  control.explanation = "degrees: 0 to 1 spans " + Decimals(kAngleLow, 0) + " to " +
                        Decimals(kAngleHigh, 0) + " (0.5 is 0 degrees); default " +
                        Decimals(dephault, 1) + " (" + control.default_text + ")";
  control.decimals = 1;
  // One tenth of a degree, matching the single decimal shown; ValueOfFraction snaps to it.
  control.step = 0.1;
  return control;
}

// A point's defaults are percent of the layer.
Control PointControl(const ParamFacts& param, bool x) {
  // Percent to fraction: a default of 50 becomes 0.5. The X and Y controls carry the same
  // parameter index and are told apart by their kind.
  const double dephault = (x ? param.point.x_percent : param.point.y_percent).value / 100.0;
  Control control = MakeControl(
      param.name + (x ? " X" : " Y"),
      std::string(x ? "horizontal" : "vertical") + " position as a fraction of the frame's " +
          (x ? "width (0 left, 1 right)" : "height (0 top, 1 bottom)") + "; default " +
          Fraction(dephault),
      F0R_PARAM_DOUBLE, x ? ControlKind::kPointX : ControlKind::kPointY, param.index, 0.0, 1.0);
  control.default_fraction = dephault;
  control.default_text = Fraction(dephault);
  return control;
}

// The choices keep the separators, so an entry's number is its position in the full list and
// agrees with ReadPopup. The explanation skips separators but not their numbers: Explosive, Twirl,
// a separator and Jet are listed as "1 Explosive, 2 Twirl, 4 Jet".
Control PopupControl(const ParamFacts& param) {
  const host::PopupFacts& popup = param.popup;
  Control control = MakeControl(param.name, "an entry's text or number:", F0R_PARAM_STRING,
                                ControlKind::kPopup, param.index, 0.0, 1.0, popup.entries);
  control.default_text = std::to_string(popup.dephault);
  // A space follows the colon before the first listed entry; commas take over after it.
  const char* separator = " ";
  for (std::size_t i = 0; i < popup.entries.size(); ++i) {
    if (!popup.IsSeparator(i)) {
      control.explanation += separator + std::to_string(i + 1) + " " + popup.entries[i];
      separator = ", ";
    }
  }
  if (const std::string entry = popup.DefaultEntry(); !entry.empty()) {
    control.explanation += "; default " + entry;
  }
  return control;
}

// The default travels as hex text; default_fraction stays 0 and has no meaning for a colour.
Control ColorControl(const ParamFacts& param) {
  Control control =
      MakeControl(param.name, "colour; default " + host::HexColor(param.color_default),
                  F0R_PARAM_COLOR, ControlKind::kColor, param.index, 0.0, 1.0);
  control.default_text = host::HexColor(param.color_default);
  return control;
}

Control CheckboxControl(const ParamFacts& param) {
  Control control = MakeControl(
      param.name, param.checkbox_default ? "on or off; default on" : "on or off; default off",
      F0R_PARAM_BOOL, ControlKind::kCheckbox, param.index, 0.0, 1.0);
  control.default_fraction = param.checkbox_default ? 1.0 : 0.0;
  control.default_text = param.checkbox_default ? "1" : "0";
  return control;
}

// Adds one control, or two for a point, X before Y. An unsupported kind throws instead of being
// skipped, since a gap would go unnoticed by the user.
void AppendControls(const ParamFacts& param, std::vector<Control>& out) {
  switch (param.kind) {
    case ParamKind::kSlider: out.push_back(SliderControl(param)); break;
    case ParamKind::kAngle: out.push_back(AngleControl(param)); break;
    case ParamKind::kPoint:
      out.push_back(PointControl(param, true));
      out.push_back(PointControl(param, false));
      break;
    case ParamKind::kPopup: out.push_back(PopupControl(param)); break;
    case ParamKind::kColor: out.push_back(ColorControl(param)); break;
    case ParamKind::kCheckbox: out.push_back(CheckboxControl(param)); break;
    default:
      throw std::runtime_error("parameter \"" + param.name + "\" is of a kind (" +
                               std::to_string(param.type_code) +
                               ") the frei0r filter cannot offer");
  }
}

}  // namespace

// Works in four steps: frame rate and time unit, published parameters, time offset, then whatever
// else the module registers. Moving a step would shift positions that hosts already use.
std::vector<Control> BuildControls(const ParamDefinitions& definitions) {
  std::vector<Control> controls = {
      TimeControl("Frame Rate",
       "frames per second of the clip, a whole number, a ratio such as 30000/1001 or a decimal "
       "such as 29.97 (an NTSC rate), each term at most 1000000: the host's frame at n / rate "
       "seconds renders as frame n; default 30",
       ControlKind::kFrameRate, "30"),
      TimeControl("Time Unit",
       "unit of the host's frame times: auto (the calling host's: ms for ffmpeg, s for MLT, "
       "GStreamer and others), ms or s; default auto",
       ControlKind::kTimeUnit, "auto"),
  };
  const std::vector<ParamFacts> params = host::DescribeParams(definitions);
  // Marked by position in `params` but read through param.index in the last loop, so the two must
  // agree.
  std::vector<bool> offered(params.size(), false);
  for (std::string_view name : kPublishedParameters) {
    const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
    // The 0 for a missing name just keeps the conversion valid. The test of `index` comes first in
    // the condition below, so params[at] is not read for a missing name.
    const auto at = static_cast<std::size_t>(index.value_or(0));
    if (!index || !params[at].HasValue()) {
      throw std::runtime_error("the module has no parameter \"" + std::string(name) +
                               "\", which the frei0r filter publishes");
    }
    AppendControls(params[at], controls);
    offered[at] = true;
  }
  // With the present list this lands at position 32, counted from 0: two time controls, 28
  // published names, and one extra each for the two points.
  controls.push_back(TimeControl(
      "Time Offset",
       "seconds added to every host frame time, for hosts whose times do not start at the "
       "clip's start (-10 renders the host's 10 s as the effect's 0 s); default 0",
      ControlKind::kTimeOffset, "0"));
  // Parameters without a value are passed over. One that has a value but an unsupported kind still
  // makes the whole build fail.
  for (const ParamFacts& param : params) {
    if (!offered[static_cast<std::size_t>(param.index)] && param.HasValue()) {
      AppendControls(param, controls);
    }
  }
  return controls;
}

}  // namespace orbulet_frei0r
