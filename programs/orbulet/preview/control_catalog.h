// What the panel needs to build its controls, taken from the parameter
// definitions the module registered: kind, ranges, displayed precision,
// percent display, popup entries with their separators, groups and their
// twirl state, which controls cannot vary over time and which the module
// supervises. Values are in the units scene files use, so that what the
// panel sends back is a scene entry as it stands.
#pragma once

#include <nlohmann/json.hpp>

#include "host/core/session/param_definitions.h"
#include "host/core/session/param_store.h"

namespace preview {

// One object per parameter after the layer, in index order:
//   {"index", "name", "kind": "slider" | "angle" | "checkbox" | "color" |
//    "point" | "popup" | "group" | "group_end", "cannot_vary", "supervised",
//    "collapsed", ...kind's fields}
// slider: "valid": [min, max], "slider": [min, max], "precision", "percent",
// "default"; angle: "default" degrees; popup: "choices" (a separator is
// null), "default" (number from 1); colour: "default" "#RRGGBB"; checkbox:
// "default" 0/1; point: "default" [x, y] percent of the layer.
nlohmann::json DescribeControls(const host::ParamDefinitions& definitions);

// {"<index>": {"disabled": bool}} for every parameter after the layer, as
// the module's last control update left them.
nlohmann::json ControlStates(const host::ParamStore& store);

// {"<name>": value} at `seconds` for every control with a value: numbers for
// sliders, angles, checkboxes and popups (choice from 1), [x, y] layer
// pixels for points, "#RRGGBB" for colours.
nlohmann::json ValuesAt(const host::ParamStore& store, double seconds, A_long layer_width,
                        A_long layer_height);

}  // namespace preview
