// What the pixel services need to know about each pixel depth: the channel
// range and how an averaged value becomes a stored channel.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// An integer pixel put together in a register, channel by channel: written
// channel by channel into memory and then read whole, as a returned pixel
// is, it would wait for the stores to drain instead of taking them over.
template <typename Pixel>
class PixelWord {
  using Channel = typename PixelTraits<Pixel>::Channel;
  using Bits = std::conditional_t<sizeof(Pixel) == 4, std::uint32_t, std::uint64_t>;
  static_assert(PixelTraits<Pixel>::kInteger && sizeof(Pixel) == sizeof(Bits));
  static_assert(std::endian::native == std::endian::little && offsetof(Pixel, alpha) == 0 &&
                    offsetof(Pixel, blue) == 3 * sizeof(Channel),
                "channel c of kChannels at bits c x the channel's width");

 public:
  // Channel c in kChannels order, which is the storage order.
  void Set(int c, std::uint32_t value) {
    bits_ |= static_cast<Bits>(static_cast<Channel>(value)) << (c * 8 * sizeof(Channel));
  }
  Pixel pixel() const { return std::bit_cast<Pixel>(bits_); }

 private:
  Bits bits_ = 0;
};

// Pixel (x, y) of a world, honouring its rowbytes.
template <typename Pixel>
Pixel* PixelAt(const PF_EffectWorld& world, A_long x, A_long y) {
  auto* row = static_cast<char*>(world.data) +
              static_cast<std::ptrdiff_t>(y) * world.rowbytes;
  return reinterpret_cast<Pixel*>(row) + x;
}

}  // namespace host
