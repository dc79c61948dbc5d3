/*
 * Converts, shrinks and places whole worlds, returning a new world and leaving the input
 * untouched. ConvertDepth changes the channel type, with the small helpers rounding and scaling
 * one channel each. Downsample and ComposeIntoFrame keep the depth and move whole pixels through
 * CopyPixel, so no channel value is recomputed there.
 */
#include "standalone/host/pixel_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace standalone {
namespace {

// Adding 128, about half the divisor, rounds to nearest: 1 gives 32896 / 255 = 129, and 255 gives
// exactly 32768.
A_u_short To16(A_u_char b) { return static_cast<A_u_short>((b * 32768 + 128) / 255); }
A_u_char To8(A_u_short v) {
  // Values above PF_MAX_CHAN16 are capped first, since they would otherwise exceed 255 and wrap in
  // the cast.
  return static_cast<A_u_char>((std::min<A_long>(v, PF_MAX_CHAN16) * 255 + 16384) / 32768);
}
A_u_char FloatTo8(float v) {
  return static_cast<A_u_char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
A_u_short FloatTo16(float v) {
  return static_cast<A_u_short>(std::lround(std::clamp(v, 0.0f, 1.0f) * 32768.0f));
}

// Both worlds must have the same depth: only the source's is looked at to choose the accessor and
// size. Coordinates are not checked here, so callers clamp or clip them first.
void CopyPixel(const OwnedWorld& src, A_long sx, A_long sy, OwnedWorld& dst,
               A_long dx, A_long dy) {
  const std::size_t size = static_cast<std::size_t>(BytesPerPixel(src.depth()));
  switch (src.depth()) {
    case Depth::k8: std::memcpy(&dst.Pixel8(dx, dy), &src.Pixel8(sx, sy), size); break;
    case Depth::k16: std::memcpy(&dst.Pixel16(dx, dy), &src.Pixel16(sx, sy), size); break;
    case Depth::kFloat: std::memcpy(&dst.PixelFloat(dx, dy), &src.PixelFloat(sx, sy), size); break;
  }
}

}  // namespace

OwnedWorld ConvertDepth(const OwnedWorld& source, Depth depth) {
  if (source.depth() == depth) return source.Clone();
  OwnedWorld result = OwnedWorld::Make(source.width(), source.height(), depth);
  result.SetOrigin(source.world().origin_x, source.world().origin_y);
  for (A_long y = 0; y < source.height(); ++y) {
    for (A_long x = 0; x < source.width(); ++x) {
      if (source.depth() == Depth::k8 && depth == Depth::k16) {
        const PF_Pixel8& p = source.Pixel8(x, y);
        result.Pixel16(x, y) = {To16(p.alpha), To16(p.red), To16(p.green), To16(p.blue)};
      } else if (source.depth() == Depth::k16 && depth == Depth::k8) {
        const PF_Pixel16& p = source.Pixel16(x, y);
        result.Pixel8(x, y) = {To8(p.alpha), To8(p.red), To8(p.green), To8(p.blue)};
      } else if (depth == Depth::kFloat) {
        // Takes both integer depths; equal depths have already returned as a clone.
        result.PixelFloat(x, y) = source.ReadAsFloat(x, y);
      } else if (depth == Depth::k8) {
        // Only a float source can get here, because 16 to 8 bits was handled above. Values outside
        // 0 to 1 are clamped.
        const PF_PixelFloat& p = source.PixelFloat(x, y);
        result.Pixel8(x, y) = {FloatTo8(p.alpha), FloatTo8(p.red), FloatTo8(p.green), FloatTo8(p.blue)};
      } else {
        const PF_PixelFloat& p = source.PixelFloat(x, y);
        result.Pixel16(x, y) = {FloatTo16(p.alpha), FloatTo16(p.red), FloatTo16(p.green), FloatTo16(p.blue)};
      }
    }
  }
  return result;
}

OwnedWorld Downsample(const OwnedWorld& source, PF_RationalScale x,
                      PF_RationalScale y) {
  if (x.num <= 0 || x.den == 0 || y.num <= 0 || y.den == 0) {
    throw std::invalid_argument("downsample factors must be positive");
  }
  // Rounds up so that a partly covered last column or row is kept: 5 pixels at 1/2 give (5 + 2 -
  // 1) / 2 = 3. The product is taken in 64 bits to avoid overflow.
  auto scaled = [](A_long full, PF_RationalScale s) {
    return static_cast<A_long>((static_cast<long long>(full) * s.num + s.den - 1) / s.den);
  };
  OwnedWorld result = OwnedWorld::Make(scaled(source.width(), x),
                                       scaled(source.height(), y), source.depth());
  for (A_long dy = 0; dy < result.height(); ++dy) {
    const auto sy = static_cast<A_long>(static_cast<long long>(dy) * y.den / y.num);
    for (A_long dx = 0; dx < result.width(); ++dx) {
      // Picks the nearest source column at or before the exact position, without averaging: at
      // 1/2, columns 0, 1, 2 read 0, 2, 4.
      const auto sx = static_cast<A_long>(static_cast<long long>(dx) * x.den / x.num);
      CopyPixel(source, std::min(sx, source.width() - 1), std::min(sy, source.height() - 1),
                result, dx, dy);
    }
  }
  return result;
}

OwnedWorld ComposeIntoFrame(const OwnedWorld& part, A_long width,
                            A_long height) {
  OwnedWorld frame = OwnedWorld::Make(width, height, part.depth());
  if (!part.has_pixels()) return frame;
  const A_long ox = part.world().origin_x;
  const A_long oy = part.world().origin_y;
  // The part's origin is its offset in the frame, and pixels falling outside are dropped. With
  // origin_x = -2, part column 2 lands in frame column 0.
  for (A_long y = 0; y < part.height(); ++y) {
    const A_long fy = y + oy;
    if (fy < 0 || fy >= height) continue;
    for (A_long x = 0; x < part.width(); ++x) {
      const A_long fx = x + ox;
      if (fx >= 0 && fx < width) CopyPixel(part, x, y, frame, fx, fy);
    }
  }
  return frame;
}

}  // namespace standalone
