/*
 * Turns colours into hex text and back. The float form reduces each channel to 8 bits and prints
 * through the 8-bit form, so both share one format; parsing gathers the digits into a 32-bit
 * value, alpha on top, and splits it into bytes.
 */
#include "host/core/session/color_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace host {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexColor(const PF_Pixel& color) {
  // Room for '#', six digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

std::string HexColor(const PF_PixelFloat& color) {
  const auto channel = [](float value) {
    return static_cast<A_u_char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  return HexColor(PF_Pixel{PF_MAX_CHAN8, channel(color.red), channel(color.green),
                           channel(color.blue)});
}

std::optional<PF_Pixel> ParseHexColor(std::string_view text, HexAlpha alpha) {
  const bool with_alpha = text.size() == 9 && alpha == HexAlpha::kAllowed;
  // The length test runs first, so front() is not called on empty text.
  if ((text.size() != 7 && !with_alpha) || text.front() != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // Six digits leave the top byte zero; this makes the colour opaque: 4DC4FF becomes FF4DC4FF.
  if (!with_alpha) value |= 0xFF000000u;
  return PF_Pixel{static_cast<A_u_char>(value >> 24), static_cast<A_u_char>(value >> 16),
                  static_cast<A_u_char>(value >> 8), static_cast<A_u_char>(value)};
}

}  // namespace host
