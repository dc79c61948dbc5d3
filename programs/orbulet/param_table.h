// The module's parameter set as a person reads it (`orbulet params`) and as
// JSON (`orbulet params --json`), built from the definitions the module
// registers at parameter set-up.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "host/core/session/param_definitions.h"
#include "host/core/session/param_view.h"

namespace cli {

// "layer", "fixed slider", "angle", "colour", "point", "popup",
// "group start", "group end" (and the code for any other kind).
std::string KindName(const host::ParamFacts& param);

// A 16.16 slider value as the slider shows it: `precision` decimals, and
// times 100 with " %" when shown as percent. Raw 0x2666 at 2 decimals is
// "0.15".
std::string ShownFixed(PF_Fixed raw, int precision, bool percent);

// One object per parameter, index 0 the layer: index, name, disk_id, kind,
// kind_code, flags (names and raw values of the parameter and UI flags) and,
// by kind, valid and slider ranges, default (raw and shown), precision,
// display, popup entries.
nlohmann::json ParamsJson(const host::ParamDefinitions& definitions);

// A fixed-width table: index, name, disk id, kind, valid range, slider
// range, default, flags; then the popups' entries with their numbers.
std::string ParamsTable(const host::ParamDefinitions& definitions);

}  // namespace cli
