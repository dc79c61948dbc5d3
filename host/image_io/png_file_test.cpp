/*
 * Checks the libpng reader against the image library, which serves as the reference: small files
 * are written with libpng, both readers decode them, and headers and pixel bytes must be equal.
 * The second test starts from one good file, cuts or alters its bytes, and expects ImageFileError
 * or a plain false from the signature check. The readers open files by path, so each file must be
 * closed before it is read.
 */
#include "host/image_io/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/image_io/image_file.h"
#include "host/testing/scratch_dir.h"

namespace host {
namespace {

// A PNG file of one kind, written with libpng: every sample a different
// value, a palette of distinct colours, and a transparent colour that some
// pixels hold.
struct PngKind {
  const char* name;
  int color_type;
  int bit_depth;
  // Writes a tRNS chunk: a list of alphas for a palette, one colour otherwise. Stays false for
  // types with an alpha channel, where the format allows no tRNS.
  bool transparent_color;
  bool interlaced;
};

// Samples stored per pixel, not channels decoded: a palette pixel is one index in the file though
// it decodes to three or four channels.
int SamplesOf(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

void WritePng(const std::filesystem::path& path, const PngKind& kind) {
  // 13 pixels at 1, 2 or 4 bits end a grey or palette row inside a byte, and 13 x 6 is large
  // enough that none of the seven Adam7 passes is empty.
  constexpr png_uint_32 kWidth = 13;
  constexpr png_uint_32 kHeight = 6;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_FALSE(setjmp(png_jmpbuf(png)));
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, kind.bit_depth, kind.color_type,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int max = (1 << kind.bit_depth) - 1;
  std::vector<png_color> palette;
  if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i <= max; ++i) {
      // The casts wrap modulo 256; 53 is odd, so the red values alone differ across all 256
      // entries of an 8-bit palette.
      palette.push_back({static_cast<png_byte>(i * 53), static_cast<png_byte>(255 - i * 7),
                         static_cast<png_byte>(i * 91)});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  if (kind.transparent_color) {
    if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
      std::vector<png_byte> alphas = {0, 128, 255, 7};
      // tRNS may not have more entries than the palette. Entries past the fourth get no alpha and
      // decode as opaque.
      alphas.resize(std::min<std::size_t>(alphas.size(), palette.size()));
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else {
      png_color_16 color{};
      color.gray = color.red = color.green = color.blue = 1;
      png_set_tRNS(png, info, nullptr, 0, &color);
    }
  }
  // Writes the header, palette and transparency set above, so those calls must come first.
  png_write_info(png, info);
  const int samples = SamplesOf(kind.color_type);
  // Rounded up to whole bytes: 13 one-bit samples take 2 bytes.
  const std::size_t row_bytes = (kWidth * samples * kind.bit_depth + 7) / 8;
  // The rows start at zero because packed samples are OR-ed in below.
  std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(row_bytes));
  std::vector<png_bytep> pointers;
  for (png_uint_32 y = 0; y < kHeight; ++y) {
    // Samples packed big-endian at the file's depth, value (x*5 + y*3 + s)
    // wrapped into range; 1 shows up often, so the transparent colour is hit.
    for (png_uint_32 i = 0; i < kWidth * samples; ++i) {
      // At 4 bits, i = 2 and y = 2 give 10 + 6 + 1 = 17, wrapped to 1, the transparent grey.
      const unsigned value = (i * 5 + y * 3 + (i % 3 == 0 ? 0 : 1)) % (max + 1);
      if (kind.bit_depth == 16) {
        // Values reach only 270 here, so the factor spreads them over both bytes: 6 becomes 24594,
        // stored as 0x60 0x12, and swapped bytes would show.
        const unsigned wide = value * 4099u % 65536u;
        rows[y][i * 2] = static_cast<png_byte>(wide >> 8);
        rows[y][i * 2 + 1] = static_cast<png_byte>(wide & 0xFF);
      } else {
        const std::size_t bit = static_cast<std::size_t>(i) * kind.bit_depth;
        // The first sample takes the highest bits: at 4 bits, i = 2 starts at bit 16 / 2 = 8, so
        // it is shifted by 4 into the top half of byte 1.
        rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - kind.bit_depth - bit % 8));
      }
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The two readers of PNG layers, this library's and the image library's,
// give the same header and the same values for every kind of PNG file.
TEST(PngFile, ReadsEveryKindAsTheImageLibraryDoes) {
  // Together these reach each conversion in Reader::Decode: palette, low-depth grey, tRNS, 16-bit
  // order and interlacing.
  const PngKind kinds[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"grey4 transparent", PNG_COLOR_TYPE_GRAY, 4, true, false},
      {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey8 transparent", PNG_COLOR_TYPE_GRAY, 8, true, false},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, true},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"rgb8 transparent", PNG_COLOR_TYPE_RGB, 8, true, false},
      {"rgb16 transparent", PNG_COLOR_TYPE_RGB, 16, true, false},
      {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false, false},
      {"rgba8 interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true},
      {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false},
      {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
      {"palette4 transparent", PNG_COLOR_TYPE_PALETTE, 4, true, false},
      {"palette8 transparent interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
  };
  const std::filesystem::path dir = testing::ScratchDir();
  for (const PngKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::filesystem::path path = dir / (std::string(kind.name) + ".png");
    WritePng(path, kind);
    ASSERT_TRUE(IsPngFile(path));
    const ImageHeader header = ReadPngHeader(path);
    const ImageHeader expected_header = TheImageLibrary().read_header(path);
    EXPECT_EQ(header.width, expected_header.width);
    EXPECT_EQ(header.height, expected_header.height);
    EXPECT_EQ(header.depth, expected_header.depth);
    const DecodedImage image = ReadPngFile(path);
    const DecodedImage expected = TheImageLibrary().read_image(path);
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    // A tRNS chunk adds a channel: grey goes from 1 to 2, RGB from 3 to 4.
    EXPECT_EQ(image.channels, expected.channels);
    EXPECT_EQ(image.depth, expected.depth);
    EXPECT_EQ(image.bytes, expected.bytes);
  }
}

TEST(PngFile, RefusesFilesThatAreNoWholePng) {
  const std::filesystem::path dir = testing::ScratchDir();
  const std::filesystem::path whole = dir / "whole.png";
  WritePng(whole, {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false});
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto write = [&](const char* name, const std::string& content) {
    const std::filesystem::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  };
  // Cut inside the header: neither the header nor the pixels read.
  const std::filesystem::path cut_header = write("cut_header.png", bytes.substr(0, 20));
  // 20 bytes keep the 8-byte signature, the chunk's length and type, and 4 of the header's 13 data
  // bytes.
  EXPECT_TRUE(IsPngFile(cut_header));
  EXPECT_THROW(ReadPngHeader(cut_header), ImageFileError);
  EXPECT_THROW(ReadImageFile(cut_header), ImageFileError);
  // Cut inside the pixels: the header reads, the pixels do not.
  const std::filesystem::path cut_pixels =
      write("cut_pixels.png", bytes.substr(0, bytes.size() - 20));
  EXPECT_EQ(ReadPngHeader(cut_pixels).width, 13);
  try {
    ReadImageFile(cut_pixels);
    ADD_FAILURE() << "read a cut file";
  } catch (const ImageFileError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot read image " + cut_pixels.string()),
              std::string::npos)
        << error.what();
  }
  // A corrupt header chunk fails its check sum.
  std::string corrupt = bytes;
  // Byte 18 is the third byte of the width: 13 becomes 16397, still below libpng's default limit,
  // so the check sum is what refuses it.
  corrupt[18] = static_cast<char>(corrupt[18] ^ 0x40);
  EXPECT_THROW(ReadPngHeader(write("corrupt.png", corrupt)), ImageFileError);
  EXPECT_FALSE(IsPngFile(write("text.png", "not a picture at all")));
  EXPECT_FALSE(IsPngFile(dir / "absent.png"));
}

}  // namespace
}  // namespace host
