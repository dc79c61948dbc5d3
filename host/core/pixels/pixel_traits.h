// What the pixel services need to know about each pixel depth: the channel
// range and how an averaged value becomes a stored channel.
#pragma once

#include <cstdint>

#include "sdk/effect_api.h"

namespace host {

template <typename Pixel>
struct PixelTraits;

template <>
struct PixelTraits<PF_Pixel8> {
  using Channel = A_u_char;
  static constexpr bool kInteger = true;
  static constexpr double kMax = PF_MAX_CHAN8;
};

template <>
struct PixelTraits<PF_Pixel16> {
  using Channel = A_u_short;
  static constexpr bool kInteger = true;
  static constexpr double kMax = PF_MAX_CHAN16;
};

template <>
struct PixelTraits<PF_PixelFloat> {
  using Channel = float;
  static constexpr bool kInteger = false;
  static constexpr double kMax =
      1.0;  // nominal; float channels are not clamped
};

// The four channels in storage order, for loops over channels.
template <typename Pixel>
constexpr typename PixelTraits<Pixel>::Channel Pixel::*kChannels[4] = {
    &Pixel::alpha, &Pixel::red, &Pixel::green, &Pixel::blue};

// An averaged channel value as stored: integer depths round to nearest and
// clamp to the channel range, float keeps the value.
template <typename Pixel>
typename PixelTraits<Pixel>::Channel ToChannel(double value) {
  using Traits = PixelTraits<Pixel>;
  if constexpr (Traits::kInteger) {
    // Round half up, then clamp: floor(value + 0.5) limited to [0, kMax],
    // with truncation standing in for the floor where it is the same.
    const double shifted = value + 0.5;
    if (!(shifted > 0.0)) return 0;
    if (shifted >= Traits::kMax) return static_cast<typename Traits::Channel>(Traits::kMax);
    return static_cast<typename Traits::Channel>(shifted);
  } else {
    return static_cast<float>(value);
  }
}

// Pixel (x, y) of a world, honouring its rowbytes.
template <typename Pixel>
Pixel* PixelAt(const PF_EffectWorld& world, A_long x, A_long y) {
  auto* row = static_cast<char*>(world.data) +
              static_cast<std::ptrdiff_t>(y) * world.rowbytes;
  return reinterpret_cast<Pixel*>(row) + x;
}

}  // namespace host
