// PNG files of the common kinds decoded by this host itself, row by row.
//
// A render's layer is read on one thread while every other core waits for
// it; libpng with zlib's inflate takes about 30 ms for a 1080p layer here,
// most of it inflating and undoing the row filters. This reader inflates
// with the fast deflate library the PNG writer already uses and undoes the
// filters with loops made for each pixel size, handing each row over as it
// is done, so that the caller writes it straight into its layer.
//
// It takes the files the host's own frames and most tools write:
// non-interlaced grey, grey and alpha, RGB and RGBA at 8 or 16 bits, with no
// palette and no transparent colour. Anything else, and any file that is
// not exactly well formed (a check sum that fails, a chunk out of place,
// compressed data that ends early, runs on or holds a bad filter type), it
// leaves to libpng (png_file.h): so every file is accepted or refused, and
// with the same message, as libpng alone would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace host {

struct PngRowsLayout {
  long long width = 0;
  long long height = 0;
  int channels = 0;   // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  int bit_depth = 0;  // 8 or 16
};

// The samples of row y, width * channels of them: bytes at 8 bits,
// big-endian pairs at 16 (as the file holds them).
using PngRowSink = std::function<void(long long y, const std::uint8_t* samples)>;

// Decodes the file when it is of a kind and form this reader takes:
// `start` sees the layout before the first row (and may throw to stop),
// `row` each row in order. False when the file is left to libpng (nothing
// further is called then, but `start` and some rows may have been).
bool ReadPngRows(const std::filesystem::path& path,
                 const std::function<void(const PngRowsLayout&)>& start, const PngRowSink& row);

}  // namespace host
