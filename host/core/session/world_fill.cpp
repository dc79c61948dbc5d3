#include "host/core/session/world_fill.h"

#include "host/core/session/owned_world.h"
#include "host/core/session/internal/pixel_values.h"
#include "host/core/pixels/pixel_traits.h"

namespace host {
namespace {

// The value is taken by copy: held by reference it might lie in the world
// being filled, so the compiler would read it again before every store and
// could not fill several pixels at once.
template <typename Pixel>
void FillWith(PF_EffectWorld& world, const PF_LRect& area, const Pixel value) {
  for (A_long y = area.top; y < area.bottom; ++y) {
    Pixel* row = PixelAt<Pixel>(world, 0, y);
    for (A_long x = area.left; x < area.right; ++x) row[x] = value;
  }
}

}  // namespace

void FillArea(PF_EffectWorld& world, const PF_LRect& area, const PF_Pixel& c) {
  switch (PixelFormatOf(world)) {
    case PF_PixelFormat_ARGB64:
      FillWith(world, area, Pixel16Of(c));
      break;
    case PF_PixelFormat_ARGB128:
      FillWith(world, area, FloatOf(c));
      break;
    default:
      FillWith(world, area, c);
      break;
  }
}

}  // namespace host
