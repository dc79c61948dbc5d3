// The scene's "params" section: values for the effect's parameters, keyed by
// the names the module registered at parameter set-up, so that the scene
// format follows the module and never a copy of its table.
//
// Each entry is a value or keyframes [[seconds, value], ...]. Values by kind:
//   fixed slider   number, in the slider's own units ("Blob Influence" 0..1)
//   angle          number of degrees
//   popup          entry text exactly as listed, or its number from 1
//   point          [x, y] in full-resolution layer pixels
//   colour         "#RRGGBB" or [alpha, red, green, blue], 0 to 255
#pragma once

#include <string>
#include <vector>

#include "host/core/session/param_definitions.h"
#include "host/core/session/param_setting.h"
#include "host/scene/json_field.h"

namespace host {

// Reads the section; throws SceneError for an unknown name (listing the
// names), a value of the wrong kind, a popup entry that does not exist
// (listing the entries) or keyframes on a parameter that cannot vary. Values
// outside a slider's valid range or a colour channel outside 0..255 are kept
// as they are (the ParamStore clamps them, as a host does; ApplyParamSetting
// hands them over) and described in `warnings`.
std::vector<ParamSetting> ReadParamSettings(const JsonField& section,
                                            const ParamDefinitions& definitions,
                                            std::vector<std::string>& warnings);

}  // namespace host
