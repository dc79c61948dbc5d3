#include "host/image_io/png_rows.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/image_io/image_file.h"
#include "host/image_io/png_file.h"
#include "host/testing/scratch_dir.h"

namespace host {
namespace {

constexpr png_uint_32 kWidth = 37;  // odd: Paeth rows go in pairs and alone
constexpr png_uint_32 kHeight = 9;

struct Kind {
  const char* name;
  int color_type;
  int bit_depth;
  int channels;
};

constexpr Kind kKinds[] = {
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, 1},        {"grey16", PNG_COLOR_TYPE_GRAY, 16, 1},
    {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
    {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, 3},          {"rgb16", PNG_COLOR_TYPE_RGB, 16, 3},
    {"rgba8", PNG_COLOR_TYPE_RGBA, 8, 4},        {"rgba16", PNG_COLOR_TYPE_RGBA, 16, 4},
};

// Samples as the file stores them (big-endian at 16 bits): a mix of smooth
// runs and jumps, so that every predictor's every choice is taken.
std::vector<png_byte> Samples(const Kind& kind) {
  const std::size_t count = std::size_t{kWidth} * kHeight * kind.channels * (kind.bit_depth / 8);
  std::vector<png_byte> bytes(count);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<png_byte>(i % 7 < 4 ? (i * 3) & 0xFF : seed >> 24);
  }
  return bytes;
}

void WritePng(const std::filesystem::path& path, const Kind& kind, int filters, bool interlaced) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_FALSE(setjmp(png_jmpbuf(png)));
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, kind.bit_depth, kind.color_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  std::vector<png_byte> samples = Samples(kind);
  const std::size_t row_bytes = samples.size() / kHeight;
  std::vector<png_bytep> rows;
  for (png_uint_32 y = 0; y < kHeight; ++y) rows.push_back(samples.data() + y * row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

bool SameWorlds(const OwnedWorld& a, const OwnedWorld& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) return false;
  const std::size_t bytes = static_cast<std::size_t>(a.width()) * BytesPerPixel(a.depth());
  for (A_long y = 0; y < a.height(); ++y) {
    const auto row = [y](const OwnedWorld& w) {
      return static_cast<const char*>(w.world().data) + static_cast<std::ptrdiff_t>(y) * w.rowbytes();
    };
    if (std::memcmp(row(a), row(b), bytes) != 0) return false;
  }
  return true;
}

// Every kind this reader takes, under each row filter and a mix of them:
// the rows are the samples written, and the layer is the one libpng's read
// of the same pixels (here interlaced, which this reader leaves to it)
// gives.
TEST(PngRows, DecodesEveryFilterOfEveryKindItTakes) {
  const std::filesystem::path dir = testing::ScratchDir();
  const struct {
    const char* name;
    int filters;
  } filter_cases[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                      {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                      {"paeth", PNG_FILTER_PAETH}, {"any", PNG_ALL_FILTERS}};
  for (const Kind& kind : kKinds) {
    const std::filesystem::path interlaced = dir / (std::string(kind.name) + "_adam7.png");
    WritePng(interlaced, kind, PNG_ALL_FILTERS, true);
    const OwnedWorld expected = ReadImageFile(interlaced);
    for (const auto& filters : filter_cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + filters.name);
      const std::filesystem::path path =
          dir / (std::string(kind.name) + "_" + filters.name + ".png");
      WritePng(path, kind, filters.filters, false);
      std::vector<png_byte> rows;
      PngRowsLayout layout;
      const bool read = ReadPngRows(
          path, [&](const PngRowsLayout& l) { layout = l; },
          [&](long long y, const std::uint8_t* samples) {
            EXPECT_EQ(static_cast<std::size_t>(y) * kWidth * kind.channels * (kind.bit_depth / 8),
                      rows.size());
            rows.insert(rows.end(), samples,
                        samples + std::size_t{kWidth} * kind.channels * (kind.bit_depth / 8));
          });
      ASSERT_TRUE(read) << "left to libpng";
      EXPECT_EQ(layout.width, kWidth);
      EXPECT_EQ(layout.height, kHeight);
      EXPECT_EQ(layout.channels, kind.channels);
      EXPECT_EQ(layout.bit_depth, kind.bit_depth);
      EXPECT_EQ(rows, Samples(kind));
      EXPECT_TRUE(SameWorlds(ReadImageFile(path), expected));
    }
  }
}

// A PNG file put together by hand from filtered rows, so that a test can
// damage any part of it.
class HandMadePng {
 public:
  explicit HandMadePng(std::vector<std::uint8_t> filtered) : filtered_(std::move(filtered)) {}

  // `bad_stream_sum`: the zlib stream's own check sum (Adler-32) altered,
  // the chunk's check sum made to fit it.
  std::string Bytes(bool with_end = true, bool bad_stream_sum = false) const {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, kWidth);
    AppendBigEndian(header, kHeight);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    AppendChunk(out, "IHDR", header);
    uLongf size = compressBound(filtered_.size());
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, filtered_.data(),
              filtered_.size(), 6);
    deflated.resize(size);
    if (bad_stream_sum) deflated.back() ^= 0x01;
    AppendChunk(out, "IDAT", deflated);
    if (with_end) AppendChunk(out, "IEND", "");
    return out;
  }

  static std::vector<std::uint8_t> Rows(int filter_type, std::size_t rows = kHeight) {
    std::vector<std::uint8_t> filtered;
    for (std::size_t y = 0; y < rows; ++y) {
      filtered.push_back(static_cast<std::uint8_t>(filter_type));
      for (std::size_t x = 0; x < kWidth * 3; ++x) filtered.push_back(static_cast<std::uint8_t>(x + y));
    }
    return filtered;
  }

 private:
  static void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
  }
  static void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    AppendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
  }

  std::vector<std::uint8_t> filtered_;
};

// Damaged files: the reader leaves each to libpng, which refuses it, so the
// layer read fails with libpng's message naming the file, as it did before
// this reader took the common files.
TEST(PngRows, LeavesDamagedFilesToLibpngWhichRefusesThem) {
  const std::filesystem::path dir = testing::ScratchDir();
  const std::string whole = HandMadePng(HandMadePng::Rows(4)).Bytes();
  const std::size_t idat_data = 8 + 25 + 8;  // signature, header chunk, IDAT's length and type
  std::string bad_check_sum = whole;
  bad_check_sum[idat_data + 5] ^= 0x10;  // inside the deflate data; the chunk's sum no longer fits
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"chunk check sum", bad_check_sum},
      {"cut in the image data", whole.substr(0, idat_data + 20)},
      {"no end chunk", HandMadePng(HandMadePng::Rows(4)).Bytes(false)},
      {"stream check sum", HandMadePng(HandMadePng::Rows(4)).Bytes(true, true)},
      {"unknown filter type", HandMadePng(HandMadePng::Rows(5)).Bytes()},
      {"rows missing", HandMadePng(HandMadePng::Rows(1, kHeight - 2)).Bytes()},
  };
  // The whole file reads, so each case fails by its damage alone.
  const std::filesystem::path good = dir / "good.png";
  std::ofstream(good, std::ios::binary) << whole;
  ASSERT_TRUE(ReadPngRows(good, [](const PngRowsLayout&) {}, [](long long, const std::uint8_t*) {}));
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    const std::filesystem::path path = dir / (std::string(damaged.name) + ".png");
    std::ofstream(path, std::ios::binary) << damaged.bytes;
    EXPECT_FALSE(
        ReadPngRows(path, [](const PngRowsLayout&) {}, [](long long, const std::uint8_t*) {}));
    try {
      ReadImageFile(path);
      ADD_FAILURE() << "read a damaged file";
    } catch (const ImageFileError& error) {
      EXPECT_NE(std::string(error.what()).find("cannot read image " + path.string()),
                std::string::npos)
          << error.what();
    }
  }
}

// A stream that runs on past the image: left to libpng, whose verdict
// (a warning, or a refusal) stands.
TEST(PngRows, LeavesStreamsThatDoNotEndWithTheImageToLibpng) {
  const std::filesystem::path dir = testing::ScratchDir();
  std::vector<std::uint8_t> rows = HandMadePng::Rows(2);
  rows.push_back(0);  // one byte more than the image holds
  const std::filesystem::path long_stream = dir / "long.png";
  std::ofstream(long_stream, std::ios::binary) << HandMadePng(rows).Bytes();
  EXPECT_FALSE(
      ReadPngRows(long_stream, [](const PngRowsLayout&) {}, [](long long, const std::uint8_t*) {}));
  bool libpng_reads = true;
  try {
    ReadPngFile(long_stream);
  } catch (const ImageFileError&) {
    libpng_reads = false;
  }
  bool layer_reads = true;
  try {
    ReadImageFile(long_stream);
  } catch (const ImageFileError&) {
    layer_reads = false;
  }
  EXPECT_EQ(layer_reads, libpng_reads);
}

}  // namespace
}  // namespace host
