#include "host/image_io/png_rows.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/core/pixels/large_buffer.h"

namespace host {
namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// libpng's default limit on either side; larger files are left to it.
constexpr std::uint32_t kLargestSide = 1000000;
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFFu;

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(name[3])};
}
constexpr std::uint32_t kIhdr = ChunkType("IHDR");
constexpr std::uint32_t kIdat = ChunkType("IDAT");
constexpr std::uint32_t kIend = ChunkType("IEND");

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
         std::fgetc(file.get()) == EOF;
}

struct Chunk {
  std::uint32_t type = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

// The file's chunks up to IEND, each of its critical ones with a matching
// check sum; false when the file is not laid out so (libpng then judges it).
// Ancillary chunks are skipped unread, as libpng does with one whose check
// sum fails.
bool SplitChunks(const std::vector<std::uint8_t>& file, std::vector<Chunk>& chunks) {
  if (file.size() < sizeof kSignature ||
      std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
    return false;
  }
  std::size_t at = sizeof kSignature;
  for (;;) {
    if (file.size() - at < 12) return false;
    Chunk chunk;
    chunk.length = BigEndian32(&file[at]);
    chunk.type = BigEndian32(&file[at + 4]);
    if (chunk.length > kLargestChunk || file.size() - at - 12 < chunk.length) return false;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t letter = file[at + 4 + static_cast<std::size_t>(i)] | 0x20;
      if (letter < 'a' || letter > 'z') return false;
    }
    chunk.data = &file[at + 8];
    const bool critical = (file[at + 4] & 0x20) == 0;
    if (critical) {
      const std::uint32_t stored = BigEndian32(chunk.data + chunk.length);
      // The check sum covers the type and the data.
      if (crc32_gzip_refl(0, &file[at + 4], chunk.length + 4) != stored) return false;
    }
    chunks.push_back(chunk);
    at += 12 + static_cast<std::size_t>(chunk.length);
    if (chunk.type == kIend) return true;
  }
}

// The layout the header declares, when it is one this reader takes and the
// chunks come in the order the format asks: the header, then only
// ancillary chunks, one run of image data, ancillary chunks and the end.
// Palettes (PLTE) and transparent colours (tRNS) go to libpng, as does any
// other critical chunk.
bool ReadLayout(const std::vector<Chunk>& chunks, PngRowsLayout& layout, std::size_t& first_data,
                std::size_t& data_end) {
  if (chunks.empty() || chunks[0].type != kIhdr || chunks[0].length != 13) return false;
  const std::uint8_t* header = chunks[0].data;
  const std::uint32_t width = BigEndian32(header);
  const std::uint32_t height = BigEndian32(header + 4);
  const int bit_depth = header[8];
  const int color_type = header[9];
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
  if (header[10] != 0 || header[11] != 0 || header[12] != 0) return false;  // deflate, filters, no interlace
  if (bit_depth != 8 && bit_depth != 16) return false;
  switch (color_type) {
    case 0: layout.channels = 1; break;
    case 2: layout.channels = 3; break;
    case 4: layout.channels = 2; break;
    case 6: layout.channels = 4; break;
    default: return false;
  }
  layout.width = width;
  layout.height = height;
  layout.bit_depth = bit_depth;
  first_data = data_end = 0;
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    const std::uint32_t type = chunks[i].type;
    if (type == ChunkType("tRNS") || type == kIhdr) return false;
    if (type == kIdat) {
      if (data_end != 0 && data_end != i) return false;  // a second run of image data
      if (first_data == 0) first_data = i;
      data_end = i + 1;
    } else if (type == kIend) {
      return first_data != 0 && i + 1 == chunks.size() && chunks[i].length == 0;
    } else if ((type >> 24 & 0x20) == 0) {
      return false;  // a critical chunk this reader does not take
    }
  }
  return false;
}

// The filters of the format, undone for one row in place: `prior` is the
// row above unfiltered (zeros above the first).
// kBpp is the bytes a pixel, whose like bytes the filters combine.
//
// The Paeth predictor without branches: its choice follows the image's
// content, which a branch predictor cannot guess, and each byte waits for
// the one to its left.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int b_or_c = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : b_or_c;
}

template <std::size_t kBpp>
void UnfilterRow(int type, const std::uint8_t* prior, std::uint8_t* row, std::size_t n) {
  switch (type) {
    case 0:
      return;
    case 1:
      for (std::size_t i = kBpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - kBpp]);
      return;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      return;
    case 3:
      for (std::size_t i = 0; i < kBpp; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
      }
      for (std::size_t i = kBpp; i < n; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - kBpp] + prior[i]) >> 1));
      }
      return;
    default: {
      // Left and above-left of each byte held per channel, so that a
      // pixel's bytes run side by side rather than through memory.
      int left[kBpp];
      int above_left[kBpp];
      for (std::size_t c = 0; c < kBpp; ++c) {
        row[c] = static_cast<std::uint8_t>(row[c] + prior[c]);
        left[c] = row[c];
        above_left[c] = prior[c];
      }
      for (std::size_t i = kBpp; i < n; i += kBpp) {
        for (std::size_t c = 0; c < kBpp; ++c) {
          const int above = prior[i + c];
          const std::uint8_t value =
              static_cast<std::uint8_t>(row[i + c] + Paeth(left[c], above, above_left[c]));
          row[i + c] = value;
          left[c] = value;
          above_left[c] = above;
        }
      }
      return;
    }
  }
}

using Unfilter = void (*)(int, const std::uint8_t*, std::uint8_t*, std::size_t);

Unfilter UnfilterFor(std::size_t bpp) {
  switch (bpp) {
    case 1: return &UnfilterRow<1>;
    case 2: return &UnfilterRow<2>;
    case 3: return &UnfilterRow<3>;
    case 4: return &UnfilterRow<4>;
    case 6: return &UnfilterRow<6>;
    default: return &UnfilterRow<8>;
  }
}

#if defined(__SSE2__)
// Two rows filtered with Paeth, undone together in place (`row1` right
// below `row0`, `prior` above `row0`, each followed by at least one byte
// that is read and left alone) for 3- and 4-byte pixels. Each byte
// of a Paeth row waits for the byte to its left, so a row alone runs at the
// speed of that chain; the second row, one pixel behind the first, rides
// in the other half of the same 16-bit lanes: lanes 0-3 hold a pixel of
// row0, lanes 4-7 the pixel of row1 one to the left, whose above and
// above-left are row0's pixels just made.
template <std::size_t kBpp>
void PaethPair(const std::uint8_t* prior, std::uint8_t* row0, std::uint8_t* row1,
               std::size_t width) {
  const __m128i zero = _mm_setzero_si128();
  // Four bytes loaded (a 3-byte pixel's fourth masked off: the caller's
  // rows have a byte after them), three stored from the register: a
  // narrower load after narrow stores would wait for the stores to drain.
  const auto load = [](const std::uint8_t* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    if constexpr (kBpp == 3) value &= 0xFFFFFFu;
    return _mm_cvtsi32_si128(static_cast<int>(value));
  };
  const auto store = [](std::uint8_t* at, __m128i pixel) {
    const std::uint32_t value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    if constexpr (kBpp == 3) {
      const std::uint16_t low = static_cast<std::uint16_t>(value);
      std::memcpy(at, &low, 2);
      at[2] = static_cast<std::uint8_t>(value >> 16);
    } else {
      std::memcpy(at, &value, 4);
    }
  };
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  __m128i left = zero;        // row0 pixel x - 1 | row1 pixel x - 2
  __m128i above_left = zero;  // prior pixel x - 1 | row0 pixel x - 2
  for (std::size_t x = 0; x <= width; ++x) {
    const __m128i above0 = x < width ? load(prior + x * kBpp) : zero;
    const __m128i raw0 = x < width ? load(row0 + x * kBpp) : zero;
    const __m128i raw1 = x > 0 ? load(row1 + (x - 1) * kBpp) : zero;
    const __m128i above = _mm_unpacklo_epi64(_mm_unpacklo_epi8(above0, zero), left);
    const __m128i raw = _mm_unpacklo_epi64(raw0, raw1);
    const __m128i pa_signed = _mm_sub_epi16(above, above_left);
    const __m128i pb_signed = _mm_sub_epi16(left, above_left);
    const __m128i pa = abs16(pa_signed);
    const __m128i pb = abs16(pb_signed);
    const __m128i pc = abs16(_mm_add_epi16(pa_signed, pb_signed));
    // a where pa is the least, else b where pb <= pc, else c.
    const __m128i take_a = _mm_and_si128(_mm_cmpeq_epi16(_mm_min_epi16(pa, pb), pa),
                                         _mm_cmpeq_epi16(_mm_min_epi16(pa, pc), pa));
    const __m128i take_b = _mm_cmpeq_epi16(_mm_min_epi16(pb, pc), pb);
    const __m128i b_or_c =
        _mm_or_si128(_mm_and_si128(take_b, above), _mm_andnot_si128(take_b, above_left));
    const __m128i predicted =
        _mm_or_si128(_mm_and_si128(take_a, left), _mm_andnot_si128(take_a, b_or_c));
    const __m128i wide_raw = _mm_unpacklo_epi8(raw, zero);
    const __m128i wide_raw_high = _mm_unpackhi_epi8(raw, zero);
    const __m128i sums = _mm_and_si128(
        _mm_add_epi16(_mm_unpacklo_epi64(wide_raw, wide_raw_high), predicted),
        _mm_set1_epi16(0xFF));
    if (x < width) store(row0 + x * kBpp, _mm_packus_epi16(sums, zero));
    if (x > 0) store(row1 + (x - 1) * kBpp, _mm_packus_epi16(_mm_srli_si128(sums, 8), zero));
    above_left = above;
    left = sums;
  }
}
#endif


// Inflates the run of image data chunks [first, end) into `out`, which has
// room for one byte more than `expected`: true when the zlib stream holds
// exactly `expected` bytes, its check sum matches and no data follows it.
bool Inflate(const std::vector<Chunk>& chunks, std::size_t first, std::size_t end,
             std::uint8_t* out, std::size_t expected) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_ZLIB;  // the zlib header parsed, its Adler-32 checked
  state->next_out = out;
  state->avail_out = static_cast<std::uint32_t>(expected + 1);
  std::size_t next = first;
  for (;;) {
    while (state->avail_in == 0 && next < end) {
      state->next_in = const_cast<std::uint8_t*>(chunks[next].data);
      state->avail_in = chunks[next].length;
      ++next;
    }
    const std::uint32_t in_before = state->avail_in;
    const std::uint32_t out_before = state->total_out;
    if (isal_inflate(state.get()) != ISAL_DECOMP_OK) return false;
    if (state->block_state == ISAL_BLOCK_FINISH) break;
    // Nothing consumed and nothing written: the data ended early.
    if (state->avail_in == in_before && state->total_out == out_before) return false;
  }
  if (state->total_out != expected || state->avail_in != 0) return false;
  for (; next < end; ++next) {
    if (chunks[next].length != 0) return false;
  }
  return true;
}

}  // namespace

bool ReadPngRows(const std::filesystem::path& path,
                 const std::function<void(const PngRowsLayout&)>& start, const PngRowSink& row) {
  std::vector<std::uint8_t> file;
  std::vector<Chunk> chunks;
  PngRowsLayout layout;
  std::size_t first_data = 0;
  std::size_t data_end = 0;
  if (!ReadWholeFile(path, file) || !SplitChunks(file, chunks) ||
      !ReadLayout(chunks, layout, first_data, data_end)) {
    return false;
  }
  const std::size_t bpp = static_cast<std::size_t>(layout.channels * layout.bit_depth / 8);
  const std::size_t row_bytes = bpp * static_cast<std::size_t>(layout.width);
  const std::size_t stride = row_bytes + 1;  // each row's filter type first
  const std::size_t expected = stride * static_cast<std::size_t>(layout.height);
  start(layout);

  // The whole filtered image first (the inflater looks back into what it
  // wrote), then the filters undone in place, row after row, each row
  // handed over while it is in the cache. One byte more than the image
  // holds shows data that runs on.
  LargeBuffer<std::uint8_t> raw(expected + 1, Access::kFilledOnce);
  if (!Inflate(chunks, first_data, data_end, raw.data(), expected)) return false;
  const std::vector<std::uint8_t> zeros(row_bytes + 1, 0);
  const Unfilter unfilter = UnfilterFor(bpp);
  const auto row_at = [&](long long y) { return raw.data() + static_cast<std::size_t>(y) * stride; };
  for (long long y = 0; y < layout.height;) {
    std::uint8_t* filtered = row_at(y);
    const std::uint8_t* prior = y == 0 ? zeros.data() : row_at(y - 1) + 1;
    if (filtered[0] > 4) return false;
#if defined(__SSE2__)
    if ((bpp == 3 || bpp == 4) && filtered[0] == 4 && y + 1 < layout.height &&
        row_at(y + 1)[0] == 4) {
      const std::size_t width = static_cast<std::size_t>(layout.width);
      if (bpp == 3) {
        PaethPair<3>(prior, filtered + 1, row_at(y + 1) + 1, width);
      } else {
        PaethPair<4>(prior, filtered + 1, row_at(y + 1) + 1, width);
      }
      row(y, filtered + 1);
      row(y + 1, row_at(y + 1) + 1);
      y += 2;
      continue;
    }
#endif
    unfilter(filtered[0], prior, filtered + 1, row_bytes);
    row(y, filtered + 1);
    ++y;
  }
  return true;
}

}  // namespace host
