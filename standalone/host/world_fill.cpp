/*
 * Fills a rectangle of a world with one 8-bit colour, first converting the colour to the world's
 * own pixel format.
 */
#include "standalone/host/world_fill.h"

#include <cstddef>

#include "standalone/host/owned_world.h"

namespace standalone {
namespace {

// The area's right and bottom edges are exclusive, so an empty area writes nothing. It is not
// clipped to the world, so the caller must pass one that lies inside. Rows are stepped by rowbytes
// because they may be padded.
template <typename Pixel>
void FillWith(PF_EffectWorld& world, const PF_LRect& area, const Pixel& value) {
  for (A_long y = area.top; y < area.bottom; ++y) {
    auto* row = reinterpret_cast<Pixel*>(static_cast<char*>(world.data) +
                                         static_cast<std::ptrdiff_t>(y) * world.rowbytes);
    for (A_long x = area.left; x < area.right; ++x) row[x] = value;
  }
}

A_u_short To16(A_u_char b) { return static_cast<A_u_short>((b * 32768 + 128) / 255); }

}  // namespace

void FillArea(PF_EffectWorld& world, const PF_LRect& area, const PF_Pixel& c) {
  switch (PixelFormatOf(world)) {
    case PF_PixelFormat_ARGB64:
      FillWith(world, area, PF_Pixel16{To16(c.alpha), To16(c.red), To16(c.green), To16(c.blue)});
      break;
    case PF_PixelFormat_ARGB128:
      FillWith(world, area, PF_PixelFloat{c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f,
                                          c.blue / 255.0f});
      break;
    default:
      FillWith(world, area, c);
      break;
  }
}

}  // namespace standalone
