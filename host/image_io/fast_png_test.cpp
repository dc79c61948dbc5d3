/*
 * Round-trip tests for EncodeFastPng: four-channel values are encoded in memory, written to a
 * temporary file, read back through OpenImageIO and compared with the originals value for value.
 * Because a separate decoder does the reading, an encoder error cannot cancel itself out.
 * CountChunks walks the raw PNG bytes instead, to show that the noise really was split over
 * several chunks.
 */
#include "host/image_io/fast_png.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Noise does not compress, so a frame of it spans several compressor
// blocks and IDAT chunks: the seams are where an encoder goes wrong.
template <typename Value>
std::vector<Value> Noise(A_long width, A_long height, unsigned seed) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<Value> values(static_cast<std::size_t>(width) * height * 4);
  for (Value& v : values) v = static_cast<Value>(random());
  return values;
}

template <typename Value>
std::vector<unsigned char> Encode(A_long width, A_long height, const std::vector<Value>& values) {
  // The encoder asks for rows [first, last) and `out` receives them from its start. At width 700 a
  // row is 2800 values, so rows [2, 4) are values 5600 up to 11200.
  return EncodeFastPng(width, height, [&](A_long first, A_long last, Value* out) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(first * row),
              values.begin() + static_cast<std::ptrdiff_t>(last * row), out);
  });
}

template <typename Value>
std::vector<Value> Decode(const std::vector<unsigned char>& file, const std::string& name,
                          A_long width, A_long height) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  // The stream is a temporary, so it is flushed and closed when this statement ends, before the
  // path is opened for reading.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Straight values, as the file holds them: no premultiplying on reading.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path.string(), &config);
  if (!input) throw std::runtime_error(OIIO::geterror());
  EXPECT_EQ(input->spec().width, width);
  EXPECT_EQ(input->spec().height, height);
  EXPECT_EQ(input->spec().nchannels, 4);
  // read_image converts to whatever type it is asked for, which would hide a file of the wrong
  // depth, so the stored sample size is checked separately.
  EXPECT_EQ(input->spec().format.size(), sizeof(Value));
  std::vector<Value> values(static_cast<std::size_t>(width) * height * 4);
  const OIIO::TypeDesc type = sizeof(Value) == 1 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
  if (!input->read_image(0, 0, 0, 4, type, values.data())) throw std::runtime_error(input->geterror());
  std::filesystem::remove(path);
  return values;
}

int CountChunks(const std::vector<unsigned char>& file, const std::string& type) {
  int count = 0;
  // Starts past the 8-byte signature. A chunk is a big-endian length, a type and a CRC, 4 bytes
  // each, plus its data, hence the step of 12 + size.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t size = (std::size_t{file[at]} << 24) | (std::size_t{file[at + 1]} << 16) |
                             (std::size_t{file[at + 2]} << 8) | file[at + 3];
    if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 8)) == type) {
      ++count;
    }
    at += 12 + size;
  }
  return count;
}

TEST(FastPng, DecodesToTheValuesAcrossBlocksAndChunks) {
  // 8 bits: 1.4 MB of rows, two compressor blocks and several chunks.
  const std::vector<std::uint8_t> bytes = Noise<std::uint8_t>(700, 500, 1);
  const std::vector<unsigned char> file8 = Encode<std::uint8_t>(700, 500, bytes);
  EXPECT_GT(CountChunks(file8, "IDAT"), 1);
  EXPECT_EQ(CountChunks(file8, "IEND"), 1);
  EXPECT_EQ(Decode<std::uint8_t>(file8, "fast_png_8.png", 700, 500), bytes);

  // 16 bits go most significant byte first.
  const std::vector<std::uint16_t> words = Noise<std::uint16_t>(301, 203, 2);
  EXPECT_EQ(Decode<std::uint16_t>(Encode<std::uint16_t>(301, 203, words), "fast_png_16.png", 301,
                                  203),
            words);

  // One pixel, and long runs of one value (what a render's background is).
  const std::vector<std::uint8_t> one = {1, 2, 3, 4};
  EXPECT_EQ(Decode<std::uint8_t>(Encode<std::uint8_t>(1, 1, one), "fast_png_1.png", 1, 1), one);
  const std::vector<std::uint8_t> flat(static_cast<std::size_t>(1920) * 300 * 4, 0);
  const std::vector<unsigned char> flat_file = Encode<std::uint8_t>(1920, 300, flat);
  // 2,304,000 bytes of one value must shrink to fewer than 23,040.
  EXPECT_LT(flat_file.size(), flat.size() / 100);
  EXPECT_EQ(Decode<std::uint8_t>(flat_file, "fast_png_flat.png", 1920, 300), flat);
}

TEST(FastPng, RefusesAnImageWithoutPixels) {
  // Fills nothing, so the exceptions can only come from EncodeFastPng; the pointer type selects
  // 8-bit values.
  const auto fill = [](A_long, A_long, std::uint8_t*) {};
  EXPECT_THROW(EncodeFastPng(0, 5, fill), std::runtime_error);
  EXPECT_THROW(EncodeFastPng(5, 0, fill), std::runtime_error);
}

}  // namespace
}  // namespace host
