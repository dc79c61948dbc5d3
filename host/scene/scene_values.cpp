#include "host/scene/scene_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

constexpr const char* kColorForms = "a colour \"#RRGGBB\" or [alpha, red, green, blue] (0 to 255)";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

A_u_char ToChannel8(double value) {
  return static_cast<A_u_char>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

AEGP_ColorVal ReadColor(const JsonField& field) {
  if (field.IsString()) {
    const std::string& text = field.String();
    if (text.size() != 7 || text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(), IsHexDigit)) {
      field.Refuse(std::string("expected ") + kColorForms + ", got " + Quoted(text));
    }
    const long rgb = std::strtol(text.c_str() + 1, nullptr, 16);
    return {1.0, static_cast<double>((rgb >> 16) & 0xFF) / 255.0,
            static_cast<double>((rgb >> 8) & 0xFF) / 255.0, static_cast<double>(rgb & 0xFF) / 255.0};
  }
  if (!field.IsArray()) {
    field.Refuse(std::string("expected ") + kColorForms + ", got " + KindName(field.value()));
  }
  const std::vector<double> argb = field.Numbers(4, kColorForms);
  return {argb[0] / 255.0, argb[1] / 255.0, argb[2] / 255.0, argb[3] / 255.0};
}

bool ColorInRange(const AEGP_ColorVal& color) {
  const auto in = [](double v) { return v >= 0.0 && v <= 1.0; };
  return in(color.alpha) && in(color.red) && in(color.green) && in(color.blue);
}

AEGP_ColorVal Clamped(const AEGP_ColorVal& color) {
  const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return {unit(color.alpha), unit(color.red), unit(color.green), unit(color.blue)};
}

PF_PixelFloat ToPixelFloat(const AEGP_ColorVal& color) {
  return {static_cast<float>(color.alpha), static_cast<float>(color.red),
          static_cast<float>(color.green), static_cast<float>(color.blue)};
}

PF_Pixel ToColor8(const AEGP_ColorVal& color) {
  return {ToChannel8(color.alpha), ToChannel8(color.red), ToChannel8(color.green),
          ToChannel8(color.blue)};
}

}  // namespace host
