#include "host/scene/scene_values.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/core/session/color_text.h"

namespace host {
namespace {

constexpr const char* kColorForms = "a colour \"#RRGGBB\" or [alpha, red, green, blue] (0 to 255)";

A_u_char ToChannel8(double value) {
  return static_cast<A_u_char>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

AEGP_ColorVal ReadColor(const JsonField& field) {
  if (field.IsString()) {
    const std::string& text = field.String();
    const std::optional<PF_Pixel> rgb = ParseHexColor(text);
    if (!rgb) {
      field.Refuse(std::string("expected ") + kColorForms + ", got " + Quoted(text));
    }
    return {1.0, rgb->red / 255.0, rgb->green / 255.0, rgb->blue / 255.0};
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
