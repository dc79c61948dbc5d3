#include "host/image_io/fast_png.h"

#include "host/image_io/deflate_state.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace host {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kColourTypeRgba = 6;
constexpr unsigned char kFilterNone = 0;
// Scanline bytes per block handed to the compressor, so that no frame-sized
// buffer of raw rows is ever made.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// Data bytes per IDAT chunk: readers take any size; this keeps each chunk's
// buffer small.
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
// Room for what a file holds beyond its raw rows: deflate grows rows that do
// not compress by 5 bytes a 64 kB block, each chunk adds 12 bytes, and the
// signature, header, stream wrapper and end take under a hundred.
constexpr std::size_t kOverheadPerKilobyte = 1;
constexpr std::size_t kFixedOverhead = 1024;

void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<unsigned char>(value >> shift));
  }
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data,
              std::size_t size) {
  PutBigEndian32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutBigEndian32(out, crc32_gzip_refl(0, out.data() + start, size + 4));
}

void PutHeader(std::vector<unsigned char>& out, A_long width, A_long height, int bits) {
  std::vector<unsigned char> header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  // Bit depth, colour type, then compression, filter and interlace methods 0.
  header.insert(header.end(), {static_cast<unsigned char>(bits), kColourTypeRgba, 0, 0, 0});
  PutChunk(out, "IHDR", header.data(), header.size());
}

// Row y as a PNG scanline: a filter byte, then the samples, most
// significant byte first. `row` holds one row of 16-bit values.
template <typename Value>
void PutScanline(const PngRowFill<Value>& fill, A_long y, std::vector<Value>& row,
                 unsigned char* line) {
  *line++ = kFilterNone;
  if constexpr (sizeof(Value) == 1) {
    fill(y, y + 1, line);
  } else {
    fill(y, y + 1, row.data());
    for (const Value value : row) {
      *line++ = static_cast<unsigned char>(value >> 8);
      *line++ = static_cast<unsigned char>(value);
    }
  }
}

// One zlib stream, its output cut into IDAT chunks as it fills them. `slot`
// places the compressor's state (deflate_state.h).
class IdatStream {
 public:
  IdatStream(std::vector<unsigned char>& file, std::uint32_t slot)
      : file_(file),
        state_(slot),
        stream_(state_.get()),
        level_buffer_(ISAL_DEF_LVL1_DEFAULT),
        chunk_(kChunkBytes) {
    isal_deflate_init(stream_);
    stream_->level = 1;
    stream_->level_buf = level_buffer_.data();
    stream_->level_buf_size = static_cast<std::uint32_t>(level_buffer_.size());
    stream_->gzip_flag = IGZIP_ZLIB;
    stream_->next_out = chunk_.data();
    stream_->avail_out = static_cast<std::uint32_t>(chunk_.size());
  }

  void Add(unsigned char* bytes, std::size_t size, bool last) {
    stream_->next_in = bytes;
    stream_->avail_in = static_cast<std::uint32_t>(size);
    stream_->end_of_stream = last ? 1 : 0;
    do {
      if (isal_deflate(stream_) != COMP_OK) {
        throw std::runtime_error("the deflate compressor failed");
      }
      if (stream_->avail_out == 0) Flush();
    } while (stream_->avail_in > 0 || (last && stream_->internal_state.state != ZSTATE_END));
    if (last) Flush();
  }

 private:
  void Flush() {
    const std::size_t used = chunk_.size() - stream_->avail_out;
    if (used > 0) PutChunk(file_, "IDAT", chunk_.data(), used);
    stream_->next_out = chunk_.data();
    stream_->avail_out = static_cast<std::uint32_t>(chunk_.size());
  }

  std::vector<unsigned char>& file_;
  DeflateState state_;  // tens of kilobytes
  isal_zstream* stream_;
  std::vector<std::uint8_t> level_buffer_;
  std::vector<unsigned char> chunk_;
};

template <typename Value>
std::vector<unsigned char> Encode(A_long width, A_long height, const PngRowFill<Value>& fill) {
  if (width <= 0 || height <= 0) {
    throw std::runtime_error("a PNG file needs at least one pixel, not " + std::to_string(width) +
                             " x " + std::to_string(height));
  }
  const std::size_t row_values = static_cast<std::size_t>(width) * 4;
  const std::size_t row_bytes = 1 + row_values * sizeof(Value);
  if (row_bytes > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("rows of " + std::to_string(width) + " pixels are too long for PNG");
  }
  const std::size_t block_rows =
      std::clamp<std::size_t>(kBlockBytes / row_bytes, 1, static_cast<std::size_t>(height));

  std::vector<unsigned char> file;
  // Room for the file at its largest up front, so that it never moves while
  // it grows; the pages a smaller file leaves unused are never touched.
  const std::size_t raw = row_bytes * static_cast<std::size_t>(height);
  file.reserve(raw + raw / 1024 * kOverheadPerKilobyte + kFixedOverhead);
  file.assign(kSignature.begin(), kSignature.end());
  PutHeader(file, width, height, static_cast<int>(8 * sizeof(Value)));
  std::vector<Value> row(sizeof(Value) == 1 ? 0 : row_values);
  std::vector<unsigned char> scanlines(block_rows * row_bytes);
  // Rows from `first` on, as many as a block holds; returns the row after.
  const auto put_block = [&](A_long first) {
    const A_long last = static_cast<A_long>(
        std::min<std::size_t>(first + block_rows, static_cast<std::size_t>(height)));
    for (A_long y = first; y < last; ++y) {
      PutScanline(fill, y, row, scanlines.data() + static_cast<std::size_t>(y - first) * row_bytes);
    }
    return last;
  };
  A_long first = 0;
  A_long last = put_block(first);
  IdatStream idat(file, DeflateHashSlotOfStart(scanlines.data(),
                                               static_cast<std::size_t>(last) * row_bytes));
  for (;;) {
    idat.Add(scanlines.data(), static_cast<std::size_t>(last - first) * row_bytes, last == height);
    if (last == height) break;
    first = last;
    last = put_block(first);
  }
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace

std::vector<unsigned char> EncodeFastPng(A_long width, A_long height,
                                         const PngRowFill<std::uint8_t>& fill) {
  return Encode(width, height, fill);
}

std::vector<unsigned char> EncodeFastPng(A_long width, A_long height,
                                         const PngRowFill<std::uint16_t>& fill) {
  return Encode(width, height, fill);
}

}  // namespace host
