/*
 * Shrinks rendered frames to tiles and lays them out in a near-square grid, each with its number
 * below. One pure layout function serves the memory estimate, the constructor and the composition,
 * so all three agree for the same frame count and size. Adding a frame averages it into a local
 * tile without the lock and takes the lock just to store it; composing holds that lock while it
 * paints the grey background, the tiles present and their labels.
 */
#include "host/render/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/image_io/image_file.h"

namespace host {
namespace {


constexpr A_long kMaxTileWidth = 256;
constexpr A_long kMaxSheetWidth = 4096;
constexpr A_long kGap = 4;
constexpr A_long kGlyphScale = 2;  // each font pixel as 2 x 2
// Five font rows plus a gap above and below: 5 * 2 + 2 * 4 = 18 pixels.
constexpr A_long kLabelHeight = 5 * kGlyphScale + 2 * kGap;
// Alpha comes first. Add blends all three channels with the red value, so the colours here must
// stay equal.
constexpr PF_Pixel8 kGrey{255, 40, 40, 40};
constexpr PF_Pixel8 kWhite{255, 230, 230, 230};

// Digits 0-9 as 3 x 5 bitmaps, one row of three bits per entry, top first.
constexpr unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// The number must not be negative, since each character indexes kDigits. A digit takes 4 font
// pixels, 3 drawn and 1 blank, so the second starts 8 pixels after the first.
void DrawNumber(OwnedWorld& sheet, A_long left, A_long top, int number) {
  const std::string digits = std::to_string(number);
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const auto& glyph = kDigits[digits[d] - '0'];
    const A_long glyph_left = left + static_cast<A_long>(d) * 4 * kGlyphScale;
    for (A_long row = 0; row < 5; ++row) {
      for (A_long column = 0; column < 3; ++column) {
        // 4 is the leftmost bit: a row of 6 (binary 110) lights the left and middle columns.
        if (!(glyph[row] & (4 >> column))) continue;
        for (A_long dy = 0; dy < kGlyphScale; ++dy) {
          for (A_long dx = 0; dx < kGlyphScale; ++dx) {
            const A_long x = glyph_left + column * kGlyphScale + dx;
            const A_long y = top + row * kGlyphScale + dy;
            // A label can be wider than a narrow tile, so what passes the sheet's right or bottom
            // edge is dropped.
            if (x < sheet.width() && y < sheet.height()) sheet.Pixel8(x, y) = kWhite;
          }
        }
      }
    }
  }
}

}  // namespace

ContactSheet::Layout ContactSheet::LayoutFor(std::size_t frame_count, A_long frame_width,
                                             A_long frame_height) {
  Layout layout;
  layout.columns =
      std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(frame_count)))));
  // 16 columns give 4092 / 16 - 4 = 251 pixels; up to 15 columns the cap of 256 applies.
  layout.tile_width =
      std::clamp<A_long>((kMaxSheetWidth - kGap) / layout.columns - kGap, 8, kMaxTileWidth);
  // Comes after the clamp so that narrow frames are never enlarged, even if that leaves tiles
  // under 8 pixels.
  layout.tile_width = std::min(layout.tile_width, frame_width);
  layout.tile_height = std::max<A_long>(
      1, static_cast<A_long>(std::lround(static_cast<double>(layout.tile_width) * frame_height /
                                         frame_width)));
  // Rounds up: 10 frames in 4 columns make 13 / 4 = 3 rows. No frames give 0, which the height
  // below raises to one row.
  const int rows = static_cast<int>((frame_count + layout.columns - 1) / layout.columns);
  layout.width = kGap + layout.columns * (layout.tile_width + kGap);
  layout.height = kGap + std::max(rows, 1) * (layout.tile_height + kLabelHeight);
  return layout;
}

std::uint64_t ContactSheet::MemoryFor(std::size_t frame_count, A_long frame_width,
                                      A_long frame_height, const ImageFormat& format) {
  const Layout layout = LayoutFor(frame_count, frame_width, frame_height);
  const std::uint64_t tiles = static_cast<std::uint64_t>(frame_count) *
                              static_cast<std::uint64_t>(layout.tile_width) *
                              static_cast<std::uint64_t>(layout.tile_height) * sizeof(PF_Pixel8);
  return tiles + OwnedWorld::BytesFor(layout.width, layout.height, Depth::k8) +
         FrameEncodeBytes(layout.width, layout.height, Depth::k8, format);
}

ContactSheet::ContactSheet(std::size_t frame_count, A_long frame_width, A_long frame_height)
    : frame_width_(frame_width), frame_height_(frame_height), tiles_(frame_count) {
  const Layout layout = LayoutFor(frame_count, frame_width, frame_height);
  columns_ = layout.columns;
  tile_width_ = layout.tile_width;
  tile_height_ = layout.tile_height;
}

void ContactSheet::Add(std::size_t index, int frame_number, const OwnedWorld& frame) {
  Tile tile;
  tile.present = true;
  tile.frame_number = frame_number;
  tile.pixels.resize(static_cast<std::size_t>(tile_width_) * tile_height_);
  // Each tile pixel: the mean of its source box, every channel on a 0..1
  // scale, over grey.
  for (A_long ty = 0; ty < tile_height_; ++ty) {
    // Neighbouring boxes share their bounds, so no source row is skipped or counted twice: 1080
    // rows into 144 give 0 to 6, then 7 to 14.
    const A_long y0 = ty * frame_height_ / tile_height_;
    const A_long y1 = std::max(y0 + 1, (ty + 1) * frame_height_ / tile_height_);
    for (A_long tx = 0; tx < tile_width_; ++tx) {
      const A_long x0 = tx * frame_width_ / tile_width_;
      const A_long x1 = std::max(x0 + 1, (tx + 1) * frame_width_ / tile_width_);
      double r = 0, g = 0, b = 0;
      for (A_long y = y0; y < y1; ++y) {
        for (A_long x = x0; x < x1; ++x) {
          const PF_PixelFloat p = frame.ReadAsFloat(x, y);
          const double a = std::clamp<double>(p.alpha, 0.0, 1.0);
          // Colour is weighted by alpha here, so it is taken as not yet multiplied. Red 1.0 at
          // alpha 0.25 gives 0.25 + 0.157 * 0.75 = 0.368, stored as 94.
          const double grey = kGrey.red / 255.0 * (1.0 - a);
          r += std::clamp<double>(p.red, 0.0, 1.0) * a + grey;
          g += std::clamp<double>(p.green, 0.0, 1.0) * a + grey;
          b += std::clamp<double>(p.blue, 0.0, 1.0) * a + grey;
        }
      }
      const double scale = 255.0 / static_cast<double>((y1 - y0) * (x1 - x0));
      tile.pixels[static_cast<std::size_t>(ty) * tile_width_ + tx] = {
          255, static_cast<A_u_char>(std::lround(r * scale)),
          static_cast<A_u_char>(std::lround(g * scale)),
          static_cast<A_u_char>(std::lround(b * scale))};
    }
  }
  // Adding the same index again replaces its tile; the index must be below the constructor's frame
  // count.
  std::lock_guard lock(mutex_);
  tiles_[index] = std::move(tile);
}

OwnedWorld ContactSheet::Compose() const {
  std::lock_guard lock(mutex_);
  const Layout layout = LayoutFor(tiles_.size(), frame_width_, frame_height_);
  const A_long cell_width = tile_width_ + kGap;
  const A_long cell_height = tile_height_ + kLabelHeight;
  const A_long width = layout.width;
  const A_long height = layout.height;
  OwnedWorld sheet = OwnedWorld::Make(width, height, Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) sheet.Pixel8(x, y) = kGrey;
  }
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const Tile& tile = tiles_[i];
    if (!tile.present) continue;
    // With 4 columns of 256 x 144 tiles, index 5 lands in column 1, row 1: left 4 + 260 = 264, top
    // 4 + 162 = 166.
    const A_long left = kGap + static_cast<A_long>(i % columns_) * cell_width;
    const A_long top = kGap + static_cast<A_long>(i / columns_) * cell_height;
    for (A_long y = 0; y < tile_height_; ++y) {
      for (A_long x = 0; x < tile_width_; ++x) {
        sheet.Pixel8(left + x, top + y) =
            tile.pixels[static_cast<std::size_t>(y) * tile_width_ + x];
      }
    }
    DrawNumber(sheet, left, top + tile_height_ + kGap, tile.frame_number);
  }
  return sheet;
}

}  // namespace host
