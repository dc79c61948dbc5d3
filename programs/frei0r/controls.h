// The filter's controls: the module's parameters as frei0r parameters, plus
// the three the filter needs to map a host's frame times onto the module's
// time base.
//
// frei0r hosts set parameters by position (ffmpeg's `a|b|c`), so the order
// is part of the filter's interface: the frame rate and the time unit first,
// then the module's parameters in the order of kPublishedParameters, then
// the time offset (added later, so after them), then any parameter a later
// module adds, in the module's order. Names, ranges,
// defaults and entries come from the module's parameter set-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/session/param_definitions.h"

namespace orbulet_frei0r {

// How a control's frei0r value becomes a module value.
enum class ControlKind {
  kFrameRate,  // string: "30", "30000/1001"
  kTimeUnit,   // string: "auto", "ms" or "s"
  kTimeOffset, // string: seconds
  kSlider,     // double 0..1 across the slider range
  kAngle,      // double 0..1 across kAngleLow..kAngleHigh degrees
  kPointX,     // double: fraction of the frame width
  kPointY,     // double: fraction of the frame height
  kPopup,      // string: an entry's text, or its number from 1
  kColor,      // frei0r colour, channels 0..1
  kCheckbox,   // frei0r bool
};

// Angle controls have no slider of their own; 0..1 spans two turns either
// way, which keeps the defaults (360 and -45 degrees) exact fractions.
inline constexpr double kAngleLow = -720.0;
inline constexpr double kAngleHigh = 720.0;

// The module's parameters in the filter's published order. Append only.
inline constexpr std::string_view kPublishedParameters[] = {
    "Radius X",        "Radius Y",        "Producer",        "Direction",
    "Velocity",        "Birth Rate",      "Longevity (sec)", "Gravity",
    "Resistance",      "Extra",           "Animation",       "Blob Influence",
    "Influence Map",   "Blob Birth Size", "Blob Death Size", "Using",
    "Light Intensity", "Light Color",     "Light Type",      "Light Height",
    "Light Position",  "Light Direction", "Ambient",         "Diffuse",
    "Specular",        "Roughness",       "Metal",           "Material Opacity",
};

struct Control {
  std::string name;
  std::string explanation;
  int f0r_type = 0;  // F0R_PARAM_*
  ControlKind kind = ControlKind::kSlider;
  PF_ParamIndex param = 0;  // the module's parameter; unused by the time controls
  // What frei0r's 0 and 1 stand for (sliders and angles), in the units the
  // parameter store takes.
  double low = 0.0;
  double high = 1.0;
  std::vector<std::string> choices;  // popups, separators included
  // The step a slider shows, in store units (10^-precision; percent sliders
  // two places finer), or 0.1 degree for angles; 0 for other kinds. Editors
  // store fractions with six decimals: a fraction that close to a step's
  // renders at that step (see ValueOfFraction).
  double step = 0.0;
  int decimals = 0;      // the digits a slider or an angle shows
  bool percent = false;  // a 0..1 slider shown as 0..100 %
  // The default as the filter reads it back: the fraction of a slider,
  // angle or point ("0.6666666667"), a popup's entry number, a colour
  // "#RRGGBB", "1"/"0" for a checkbox, the time controls' own texts.
  std::string default_text;
  double default_fraction = 0.0;  // doubles only
};

// Builds the controls; throws std::runtime_error naming a published
// parameter the module does not register (a module this filter cannot
// drive by its published positions).
std::vector<Control> BuildControls(const host::ParamDefinitions& definitions);

}  // namespace orbulet_frei0r
