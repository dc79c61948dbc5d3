// `--contact-sheet FILE`: every rendered frame as a small tile, in the order
// of the frame list, each with its frame number under it, on one 8-bit
// image over dark grey (transparent parts of a frame show the grey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/core/session/owned_world.h"
#include "host/image_io/image_format.h"

namespace host {

class ContactSheet {
 public:
  // Tiles keep the frame's aspect; the sheet is at most about 4096 pixels
  // wide whatever the frame count.
  ContactSheet(std::size_t frame_count, A_long frame_width, A_long frame_height);

  // What a sheet of frame_count frames of this size holds: every tile, and
  // the sheet composed of them with its encoding as a `format` file. Far
  // more than the frames alone for many narrow, tall frames (10,000 frames
  // of 1 x 30000 make a sheet of 504 x 3,001,804 pixels).
  static std::uint64_t MemoryFor(std::size_t frame_count, A_long frame_width, A_long frame_height,
                                 const ImageFormat& format);

  // Thread-safe: the tile of the frame at `index` in the frame list.
  void Add(std::size_t index, int frame_number, const OwnedWorld& frame);

  // The sheet with every tile added so far (missing ones stay grey).
  OwnedWorld Compose() const;

  A_long tile_width() const { return tile_width_; }
  A_long tile_height() const { return tile_height_; }
  int columns() const { return columns_; }

 private:
  // Where the tiles go on the sheet.
  struct Layout {
    int columns = 1;
    A_long tile_width = 0;
    A_long tile_height = 0;
    A_long width = 0;   // of the sheet
    A_long height = 0;
  };
  static Layout LayoutFor(std::size_t frame_count, A_long frame_width, A_long frame_height);

  struct Tile {
    bool present = false;
    int frame_number = 0;
    std::vector<PF_Pixel8> pixels;  // tile_width_ x tile_height_, opaque
  };

  A_long frame_width_;
  A_long frame_height_;
  int columns_;
  A_long tile_width_;
  A_long tile_height_;
  mutable std::mutex mutex_;
  std::vector<Tile> tiles_;
};

}  // namespace host
