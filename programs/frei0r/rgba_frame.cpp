#include "rgba_frame.h"

#include <cstddef>

namespace orbulet_frei0r {

standalone::OwnedWorld WorldFromRgba(const std::uint32_t* pixels, A_long width, A_long height) {
  standalone::OwnedWorld world =
      standalone::OwnedWorld::Make(width, height, standalone::Depth::k8, false);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  for (A_long y = 0; y < height; ++y) {
    const unsigned char* source = bytes + static_cast<std::size_t>(y) * width * 4;
    for (A_long x = 0; x < width; ++x, source += 4) {
      PF_Pixel8& pixel = world.Pixel8(x, y);
      pixel.red = source[0];
      pixel.green = source[1];
      pixel.blue = source[2];
      pixel.alpha = source[3];
    }
  }
  return world;
}

void WriteRgba(const standalone::OwnedWorld& world, std::uint32_t* pixels) {
  auto* bytes = reinterpret_cast<unsigned char*>(pixels);
  for (A_long y = 0; y < world.height(); ++y) {
    unsigned char* target = bytes + static_cast<std::size_t>(y) * world.width() * 4;
    for (A_long x = 0; x < world.width(); ++x, target += 4) {
      const PF_Pixel8& pixel = world.Pixel8(x, y);
      target[0] = pixel.red;
      target[1] = pixel.green;
      target[2] = pixel.blue;
      target[3] = pixel.alpha;
    }
  }
}

}  // namespace orbulet_frei0r
