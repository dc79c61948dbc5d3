// The module's parameters as facts, read once from what the module
// registered at parameter set-up (ParamDefinitions), for every front end
// that describes or reads them: the command's parameter table and its JSON,
// the scene template and the scene readers, the panel's catalogue, the
// filter's controls, descriptions for video editors. Each front end maps
// these facts to its own form; none reads PF_ParamDef's union or switches
// over PF_Param_* itself, so a kind, a range or a flag is interpreted in
// one place.
//
// Units. Numbers are given as the module registered them (the 16.16 value,
// `raw`) and as the value it stands for (`value`, raw / 65536 exactly).
// Scene files, the panel and the parameter store use the same units:
//   slider    its own units; a percent slider holds 0..1 and shows
//             0..100 % (scenes give the fraction, or a string "50%")
//   angle     degrees
//   checkbox  0 or 1
//   popup     a choice numbered from 1 (scenes also give the entry's text)
//   point     full-resolution layer pixels; its default is registered in
//             percent of the layer's width and height (DefaultPixels)
//   colour    "#RRGGBB" (color_text.h) or [alpha, red, green, blue] 0..255
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/param_definitions.h"

namespace host {

enum class ParamKind {
  kLayer,       // the host's input layer (index 0); no value
  kSlider,      // a fixed-point slider
  kAngle,
  kCheckbox,
  kColor,
  kPoint,
  kPopup,
  kGroupStart,  // opens a group (a twirl); no value
  kGroupEnd,    // closes the innermost open group; no value
  kOther,       // a kind this host does not drive
};

// A 16.16 number as registered, and the number it stands for.
struct FixedNumber {
  PF_Fixed raw = 0;
  double value = 0.0;  // raw / 65536, exact
};

struct SliderFacts {
  FixedNumber valid_min, valid_max;    // what the store accepts; scenes' range
  FixedNumber slider_min, slider_max;  // what the slider spans
  FixedNumber dephault;
  int precision = 0;     // decimals the slider shows
  bool percent = false;  // shown as value x 100 with " %"
  FixedNumber value;          // as registered (see ParamFacts' registered values)
  A_long display_flags = 0;   // PF_ValueDisplayFlag_*, as registered
};

struct PointFacts {
  FixedNumber x_percent, y_percent;  // the default, percent of the layer
  bool restrict_bounds = false;
  FixedNumber x_value, y_value;      // as registered
  // The default in layer pixels for a layer of this size.
  double DefaultX(double layer_width) const { return x_percent.value * layer_width / 100.0; }
  double DefaultY(double layer_height) const { return y_percent.value * layer_height / 100.0; }
};

// A popup entry spelled "(-" draws a separator line: it takes a number but
// can never be chosen.
inline constexpr std::string_view kPopupSeparator = "(-";

struct PopupFacts {
  std::vector<std::string> entries;  // as registered, separators included
  A_long num_choices = 0;            // as registered
  A_long dephault = 0;               // from 1
  A_long value = 0;                  // as registered
  bool IsSeparator(std::size_t i) const { return entries.at(i) == kPopupSeparator; }
  // The default's entry text, or empty when the default names no entry.
  std::string DefaultEntry() const;
};

// One parameter. The facts of its kind are set; the others stay zero.
struct ParamFacts {
  PF_ParamIndex index = 0;
  std::string name;
  A_long disk_id = 0;
  ParamKind kind = ParamKind::kOther;
  PF_ParamType type_code = 0;  // the registered kind, for reports of unknown kinds
  A_long param_flags = 0;      // PF_ParamFlag_*, as registered
  A_long ui_flags = 0;         // PF_PUI_*, as registered
  bool cannot_vary = false;      // no keyframes
  bool supervised = false;       // the module reacts to changes (user-changed-param)
  bool collapsed = false;        // a group that starts twirled shut
  bool starts_disabled = false;  // greyed until the module enables it
  // The group start this parameter lies in, innermost; 0 at top level. A
  // group's own start and end lie in the enclosing group.
  PF_ParamIndex group = 0;

  SliderFacts slider;
  FixedNumber angle_default;  // degrees
  bool checkbox_default = false;
  PF_Pixel color_default{};   // 8-bit, as registered
  PointFacts point;
  PopupFacts popup;
  // Registered values: what the module left in each kind's value field at
  // parameter set-up besides the default. Hosts start a parameter at its
  // default, so front ends ignore them; reports that compare two builds of
  // the module field by field show them.
  FixedNumber angle_value;
  A_long checkbox_value = 0;
  PF_Pixel color_value{};

  // Whether the parameter holds a value of its own: anything but the layer
  // and a group's ends (a kind this host does not drive still has one, and
  // front ends name it when they refuse it).
  bool HasValue() const;
};

// Every parameter in index order, the layer at index 0.
std::vector<ParamFacts> DescribeParams(const ParamDefinitions& definitions);

// The shortest decimal that reads back as the same 16.16 value: a default
// of 0x2666 is 0.15 rather than 0.149993896484375. Scene files write
// numbers this way.
double ShortestDecimal(PF_Fixed raw);

}  // namespace host
