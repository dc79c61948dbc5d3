/*
 * Blends a rendered frame over a solid colour or the input layer, at any of three pixel depths.
 * ParseBackground reads the choice, SolidBackground builds the colour's world, and ComposeOver
 * picks the pixel type once and runs the Over loop for it. Channels and At hide the depths from
 * that loop, which works on fractions in double.
 */
#include "host/render/frame_background.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "host/core/session/color_text.h"
#include "host/core/session/pixel_convert.h"

namespace host {
namespace {


// Channel values as fractions of full intensity and back, per depth.
template <typename Pixel>
struct Channels;

template <>
struct Channels<PF_Pixel8> {
  static double In(A_u_char v) { return v / 255.0; }
  static A_u_char Out(double v) {
    return static_cast<A_u_char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  }
};

// Full intensity is 32768 here, not 65535, so 0.5 maps to 16384.
template <>
struct Channels<PF_Pixel16> {
  static double In(A_u_short v) { return v / 32768.0; }
  static A_u_short Out(double v) {
    return static_cast<A_u_short>(std::lround(std::clamp(v, 0.0, 1.0) * 32768.0));
  }
};

// No clamp: float values above 1 or below 0 pass through.
template <>
struct Channels<PF_PixelFloat> {
  static double In(float v) { return v; }
  static float Out(double v) { return static_cast<float>(v); }
};

// decltype(auto) keeps the accessor's reference, so Over can write into the result's pixels
// through it.
template <typename Pixel, typename World>
decltype(auto) At(World& world, A_long x, A_long y) {
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    return world.Pixel8(x, y);
  } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
    return world.Pixel16(x, y);
  } else {
    return world.PixelFloat(x, y);
  }
}

template <typename Pixel>
void Over(const OwnedWorld& frame, OwnedWorld& result) {
  using C = Channels<Pixel>;
  for (A_long y = 0; y < frame.height(); ++y) {
    for (A_long x = 0; x < frame.width(); ++x) {
      const Pixel& top = At<Pixel>(frame, x, y);
      Pixel& out = At<Pixel>(result, x, y);  // holds the background
      const double a = C::In(top.alpha);
      // The share of the background still visible. With a = 0.5 over a background alpha of 0.5,
      // under is 0.25 and alpha 0.75; a channel of 1 over 0 then gives 0.5 / 0.75, about 0.67.
      const double under = C::In(out.alpha) * (1.0 - a);
      const double alpha = a + under;
      // Where both pixels are fully transparent alpha is 0, and the test avoids dividing 0 by 0.
      const auto mix = [&](double c, double b) {
        return alpha > 0.0 ? (c * a + b * under) / alpha : 0.0;
      };
      out.red = C::Out(mix(C::In(top.red), C::In(out.red)));
      out.green = C::Out(mix(C::In(top.green), C::In(out.green)));
      out.blue = C::Out(mix(C::In(top.blue), C::In(out.blue)));
      out.alpha = C::Out(alpha);
    }
  }
}

}  // namespace

BackgroundChoice ParseBackground(const std::string& text) {
  if (text == "input") return {true, {}};
  const std::optional<PF_Pixel> color = ParseHexColor(text, HexAlpha::kAllowed);
  if (!color) {
    throw std::invalid_argument("expected input, #RRGGBB or #AARRGGBB");
  }
  return {false, *color};
}

OwnedWorld SolidBackground(const PF_Pixel8& color, A_long width, A_long height, Depth depth) {
  OwnedWorld solid = OwnedWorld::Make(width, height, Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) solid.Pixel8(x, y) = color;
  }
  // Filled at 8 bits, the colour's own depth, then converted once as a whole.
  return depth == Depth::k8 ? std::move(solid) : ConvertDepth(solid, depth);
}

OwnedWorld ComposeOver(const OwnedWorld& frame, const OwnedWorld& background) {
  // Works on a copy because one background may serve several workers at once. The frame's depth
  // and size steer the loop for both worlds, so they have to match.
  OwnedWorld result = background.Clone();
  switch (frame.depth()) {
    case Depth::k8:
      Over<PF_Pixel8>(frame, result);
      break;
    case Depth::k16:
      Over<PF_Pixel16>(frame, result);
      break;
    case Depth::kFloat:
      Over<PF_PixelFloat>(frame, result);
      break;
  }
  return result;
}

}  // namespace host
