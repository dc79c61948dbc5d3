// Host-internal: one channel or pixel at another depth. Everything in the
// host that changes depth (converting the layer, filling a world, reading a
// colour back) goes through these, so that a fill and a converted layer of
// the same colour agree to the bit.
//
// 16-bit channels run from 0 to 32768, float ones from 0 to 1.
#pragma once

#include <algorithm>
#include <cmath>

#include "sdk/effect_api.h"

namespace host {

// Nearest, halves up: 0 and 255 become 0 and 32768.
inline A_u_short Channel16Of8(A_u_char b) {
  return static_cast<A_u_short>((b * 32768 + 128) / 255);
}
// Nearest, halves up; values above 32768 count as 32768.
inline A_u_char Channel8Of16(A_u_short v) {
  return static_cast<A_u_char>((std::min<A_long>(v, PF_MAX_CHAN16) * 255 + 16384) / 32768);
}
// Clamped to 0..1, then nearest.
inline A_u_char Channel8OfFloat(float v) {
  return static_cast<A_u_char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
inline A_u_short Channel16OfFloat(float v) {
  return static_cast<A_u_short>(std::lround(std::clamp(v, 0.0f, 1.0f) * 32768.0f));
}

inline PF_PixelFloat FloatOf(const PF_Pixel8& p) {
  return {p.alpha / 255.0f, p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f};
}
inline PF_PixelFloat FloatOf(const PF_Pixel16& p) {
  return {p.alpha / 32768.0f, p.red / 32768.0f, p.green / 32768.0f, p.blue / 32768.0f};
}
inline PF_Pixel16 Pixel16Of(const PF_Pixel8& p) {
  return {Channel16Of8(p.alpha), Channel16Of8(p.red), Channel16Of8(p.green),
          Channel16Of8(p.blue)};
}

}  // namespace host
