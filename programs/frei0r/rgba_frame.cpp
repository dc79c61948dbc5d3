/*
 * Converts by moving whole channel bytes, without scaling or multiplying by alpha, so one
 * direction undoes the other. Both functions hand bands of rows to the given runner, and each band
 * works out its addresses from the row number alone.
 */
#include "programs/frei0r/rgba_frame.h"

#include <cstddef>

namespace orbulet_frei0r {

// Row by row through each row's first pixel: a world's pixels are
// contiguous within a row.

host::OwnedWorld WorldFromRgba(const std::uint32_t* pixels, A_long width, A_long height,
                               A_long stride, const host::ParallelFor& rows) {
  host::OwnedWorld world = host::OwnedWorld::Make(width, height, host::Depth::k8, false);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  rows.ForRows(0, height, [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) {
      // The stride counts pixels, hence the 4; casting first forms the product in size_t. Row 2 at
      // stride 1928 starts at byte 15424.
      const unsigned char* source = bytes + static_cast<std::size_t>(y) * stride * 4;
      PF_Pixel8* row = &world.Pixel8(0, y);
      for (A_long x = 0; x < width; ++x, source += 4) {
        // Alpha comes first here: bytes 10, 20, 30, 255 become {255, 10, 20, 30}.
        row[x] = PF_Pixel8{source[3], source[0], source[1], source[2]};
      }
    }
  });
  return world;
}

void WriteRgba(const host::OwnedWorld& world, std::uint32_t* pixels, A_long stride,
               const host::ParallelFor& rows) {
  auto* bytes = reinterpret_cast<unsigned char*>(pixels);
  rows.ForRows(0, world.height(), [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) {
      unsigned char* target = bytes + static_cast<std::size_t>(y) * stride * 4;
      const PF_Pixel8* row = &world.Pixel8(0, y);
      for (A_long x = 0; x < world.width(); ++x, target += 4) {
        target[0] = row[x].red;
        target[1] = row[x].green;
        target[2] = row[x].blue;
        target[3] = row[x].alpha;
      }
    }
  });
}

}  // namespace orbulet_frei0r
