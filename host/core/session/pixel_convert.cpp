/*
 * Turns one world into another by changing its pixel format, picking a subset of its pixels or
 * placing it in a larger frame; the source is read only and the result is a new world. Depth
 * conversion picks a typed converter for each pair of depths and carries the origin along.
 * Downsampling and composing copy raw bytes by pixel size, so one path serves every depth.
 * Composing is where the origin matters: it decides which frame pixels the part lands on.
 */
#include "host/core/session/pixel_convert.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/core/session/internal/pixel_values.h"
#include "host/core/pixels/pixel_traits.h"

namespace host {
namespace {

// Converts every pixel of `source` into `result` (same size) by `convert`.
template <typename From, typename To, typename Convert>
void ConvertPixels(const OwnedWorld& source, OwnedWorld& result, Convert convert) {
  for (A_long y = 0; y < source.height(); ++y) {
    // Row starts are looked up for each y, so the loop does not assume that rows follow each other
    // without gaps, nor that both worlds share a row stride.
    const From* in = PixelAt<From>(source.world(), 0, y);
    To* out = PixelAt<To>(*result.world(), 0, y);
    for (A_long x = 0; x < source.width(); ++x) out[x] = convert(in[x]);
  }
}

}  // namespace

OwnedWorld ConvertDepth(const OwnedWorld& source, Depth depth) {
  // Equal depths leave here, so the branches below deal only with real changes of depth.
  if (source.depth() == depth) return source.Clone();
  OwnedWorld result = OwnedWorld::Make(source.width(), source.height(), depth);
  result.SetOrigin(source.world().origin_x, source.world().origin_y);
  // A world with no area yields an empty result that still has its origin; one that has a size but
  // no pixels is an error, since there is nothing to read.
  if (!source.has_pixels()) {
    if (source.width() > 0 && source.height() > 0) throw std::out_of_range("pixel outside the world");
    return result;
  }
  if (source.depth() == Depth::k8 && depth == Depth::k16) {
    ConvertPixels<PF_Pixel8, PF_Pixel16>(source, result,
                                         [](const PF_Pixel8& p) { return Pixel16Of(p); });
  } else if (source.depth() == Depth::k16 && depth == Depth::k8) {
    ConvertPixels<PF_Pixel16, PF_Pixel8>(source, result, [](const PF_Pixel16& p) {
      return PF_Pixel8{Channel8Of16(p.alpha), Channel8Of16(p.red), Channel8Of16(p.green),
                       Channel8Of16(p.blue)};
    });
  } else if (depth == Depth::kFloat && source.depth() == Depth::k8) {
    ConvertPixels<PF_Pixel8, PF_PixelFloat>(source, result,
                                            [](const PF_Pixel8& p) { return FloatOf(p); });
  } else if (depth == Depth::kFloat) {
    ConvertPixels<PF_Pixel16, PF_PixelFloat>(source, result,
                                             [](const PF_Pixel16& p) { return FloatOf(p); });
  } else if (depth == Depth::k8) {
    ConvertPixels<PF_PixelFloat, PF_Pixel8>(source, result, [](const PF_PixelFloat& p) {
      return PF_Pixel8{Channel8OfFloat(p.alpha), Channel8OfFloat(p.red), Channel8OfFloat(p.green),
                       Channel8OfFloat(p.blue)};
    });
  } else {
    // By elimination this is float to 16 bits: equal depths returned early and the other five
    // pairs are handled above.
    ConvertPixels<PF_PixelFloat, PF_Pixel16>(source, result, [](const PF_PixelFloat& p) {
      return PF_Pixel16{Channel16OfFloat(p.alpha), Channel16OfFloat(p.red),
                        Channel16OfFloat(p.green), Channel16OfFloat(p.blue)};
    });
  }
  return result;
}

OwnedWorld Downsample(const OwnedWorld& source, PF_RationalScale x,
                      PF_RationalScale y) {
  // Both num and den serve as divisors below: den for the sizes, num for mapping a result pixel
  // back to its source.
  if (x.num <= 0 || x.den == 0 || y.num <= 0 || y.den == 0) {
    throw std::invalid_argument("downsample factors must be positive");
  }
  // Adding den - 1 before dividing rounds up: 5 pixels at 1/2 give (5 + 1) / 2 = 3. The product is
  // taken in 64 bits so that a large size times num does not overflow.
  auto scaled = [](A_long full, PF_RationalScale s) {
    return static_cast<A_long>((static_cast<long long>(full) * s.num + s.den - 1) / s.den);
  };
  OwnedWorld result = OwnedWorld::Make(scaled(source.width(), x),
                                       scaled(source.height(), y), source.depth());
  if (result.width() == 0 || result.height() == 0) return result;
  if (!source.has_pixels()) throw std::out_of_range("pixel outside the world");
  const std::size_t pixel_size = static_cast<std::size_t>(BytesPerPixel(source.depth()));
  // Source column of each result column, the same for every row.
  std::vector<A_long> columns(static_cast<std::size_t>(result.width()));
  for (A_long dx = 0; dx < result.width(); ++dx) {
    // At 2/3 a width of 9 becomes 6, and result columns 0 to 5 read source columns 0, 1, 3, 4, 6
    // and 7.
    const auto sx = static_cast<A_long>(static_cast<long long>(dx) * x.den / x.num);
    columns[static_cast<std::size_t>(dx)] = std::min(sx, source.width() - 1);
  }
  // Rows can be copied in one piece only if each result column reads the source column of the same
  // index, as when only the height is scaled.
  bool whole_rows = result.width() == source.width();  // every column kept, in order
  for (A_long dx = 0; whole_rows && dx < result.width(); ++dx) {
    whole_rows = columns[static_cast<std::size_t>(dx)] == dx;
  }
  for (A_long dy = 0; dy < result.height(); ++dy) {
    const auto sy = std::min(
        static_cast<A_long>(static_cast<long long>(dy) * y.den / y.num), source.height() - 1);
    const std::byte* in = PixelAt<std::byte>(source.world(), 0, sy);
    std::byte* out = PixelAt<std::byte>(*result.world(), 0, dy);
    if (whole_rows) {
      std::memcpy(out, in, pixel_size * static_cast<std::size_t>(result.width()));
      continue;
    }
    for (A_long dx = 0; dx < result.width(); ++dx) {
      std::memcpy(out + pixel_size * static_cast<std::size_t>(dx),
                  in + pixel_size * static_cast<std::size_t>(columns[static_cast<std::size_t>(dx)]),
                  pixel_size);
    }
  }
  return result;
}

// The frame starts with unset memory, possibly an old frame's, so each row must be written in
// full: cleared left of the part, copied where the part lies, cleared right of it.
OwnedWorld ComposeIntoFrame(const OwnedWorld& part, A_long width, A_long height,
                            const std::shared_ptr<BufferPool>& pool) {
  OwnedWorld frame = OwnedWorld::Make(width, height, part.depth(), InitialPixels::kUnset, pool);
  const std::size_t pixel_size = static_cast<std::size_t>(BytesPerPixel(part.depth()));
  const auto clear = [&](A_long y, A_long from, A_long to) {  // columns [from, to)
    if (from < to) {
      // Zero bytes mean alpha 0 and black in the integer and the float formats alike, so no
      // depth-specific fill is needed.
      std::memset(PixelAt<std::byte>(*frame.world(), 0, y) + pixel_size * static_cast<std::size_t>(from), 0,
                  pixel_size * static_cast<std::size_t>(to - from));
    }
  };
  const A_long ox = part.world().origin_x;
  const A_long oy = part.world().origin_y;
  // The frame columns and rows that part covers (right and bottom exclusive).
  A_long left = 0, right = 0, top = 0, bottom = 0;
  if (part.has_pixels()) {
    // With ox = -2, a part 5 wide and a frame 9 wide, left is 0 and right is 3. Using left as the
    // lower bound for right keeps the range from turning negative when the part lies wholly to one
    // side.
    left = std::clamp<A_long>(ox, 0, width);
    right = std::clamp<A_long>(ox + part.width(), left, width);
    top = std::clamp<A_long>(oy, 0, height);
    bottom = std::clamp<A_long>(oy + part.height(), top, height);
  }
  // Emptying the row range too sends every row to the full clear, so the copy below is not reached
  // with a column offset outside the part.
  if (left >= right) top = bottom = 0;  // no column lands inside
  for (A_long fy = 0; fy < height; ++fy) {
    if (fy < top || fy >= bottom) {
      clear(fy, 0, width);
      continue;
    }
    clear(fy, 0, left);
    // The part is addressed in its own coordinates, hence the subtraction of the origin: with ox =
    // -2, frame column 0 reads part column 2.
    std::memcpy(PixelAt<std::byte>(*frame.world(), 0, fy) + pixel_size * static_cast<std::size_t>(left),
                PixelAt<std::byte>(part.world(), 0, fy - oy) + pixel_size * static_cast<std::size_t>(left - ox),
                pixel_size * static_cast<std::size_t>(right - left));
    clear(fy, right, width);
  }
  return frame;
}

}  // namespace host
