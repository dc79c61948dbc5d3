// Colours as text, "#RRGGBB" the way a colour control shows them. Every
// front end (scene files and their template, the parameter table, the panel,
// the filter's descriptions, the command's --over option) prints and reads
// colours through these, so that one colour is written the same everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdk/effect_api.h"

namespace host {

// "#RRGGBB", upper-case digits; the alpha channel is not shown.
std::string HexColor(const PF_Pixel& color);

// A float colour (channels 0 to 1) as the 8-bit colour a host shows: each
// channel clamped to 0..1, times 255 in float, rounded half away from zero.
std::string HexColor(const PF_PixelFloat& color);

// Which forms ParseHexColor accepts besides "#RRGGBB".
enum class HexAlpha {
  kNever,    // "#RRGGBB" only
  kAllowed,  // also "#AARRGGBB"
};

// "#RRGGBB" (alpha 255) or, where allowed, "#AARRGGBB"; digits in either
// case. Anything else (no '#', another length, a non-digit) is nullopt.
std::optional<PF_Pixel> ParseHexColor(std::string_view text, HexAlpha alpha = HexAlpha::kNever);

}  // namespace host
