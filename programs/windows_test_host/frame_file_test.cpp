/*
 * Checks that frames survive the trip through files bit for bit, that 16-bit files have the exact
 * expected bytes, and that damaged or mismatched files are refused. A patterned frame feeds the
 * round-trip and refusal tests, and a bitwise comparison judges the round trip. Each test works in
 * its fixture's scratch directory, which is removed afterwards.
 */
#include "programs/windows_test_host/frame_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "host/testing/scratch_dir.h"

namespace test_host {
namespace {

namespace fs = std::filesystem;
using host::Depth;
using host::OwnedWorld;

class FrameFileTest : public ::testing::Test {
 protected:
  FrameFileTest()
      : dir_(host::testing::ScratchDir()) {}
  ~FrameFileTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Every channel of a 5 x 3 frame differs from the others and from its
// neighbours, with each depth's extremes in it.
OwnedWorld Pattern(Depth depth) {
  OwnedWorld world = OwnedWorld::Make(5, 3, depth);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x) {
      // i runs from 0 to 14, so the products stay in range: the largest are 14 * 17 = 238 for 8
      // bits and 14 * 257 = 3598 for 16.
      const int i = y * 5 + x;
      switch (depth) {
        case Depth::k8:
          world.Pixel8(x, y) = {A_u_char(255 - i), A_u_char(i), A_u_char(i * 17), A_u_char(i == 0 ? 255 : i * 3)};
          break;
        case Depth::k16:
          world.Pixel16(x, y) = {A_u_short(32768 - i), A_u_short(i * 257), A_u_short(i == 1 ? 32768 : i * 3),
                                 A_u_short(i)};
          break;
        case Depth::kFloat:
          // Values that a conversion might lose: 1e-40f is subnormal, and blue at i = 0 is -1.0f *
          // 0, a negative zero.
          world.PixelFloat(x, y) = {1.0f / (i + 1), -0.0f + i * 0.1f, i == 2 ? 1e-40f : 3.5f * i,
                                    i == 4 ? std::numeric_limits<float>::max() : -1.0f * i};
          break;
      }
    }
  }
  return world;
}

bool SameBits(const OwnedWorld& a, const OwnedWorld& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) return false;
  // Only the pixels are compared, not whatever padding rowbytes leaves at a row's end.
  const std::size_t row = static_cast<std::size_t>(a.width()) * host::BytesPerPixel(a.depth());
  for (A_long y = 0; y < a.height(); ++y) {
    const auto* ra = static_cast<const char*>(a.world().data) + y * a.rowbytes();
    const auto* rb = static_cast<const char*>(b.world().data) + y * b.rowbytes();
    // Comparing bytes tells negative zero from zero, which == on floats would not; the explicit
    // length keeps zero bytes from ending the string.
    if (std::string(ra, row) != std::string(rb, row)) return false;
  }
  return true;
}

TEST_F(FrameFileTest, EveryDepthReadsBackBitForBit) {
  for (const Depth depth : {Depth::k8, Depth::k16, Depth::kFloat}) {
    const OwnedWorld frame = Pattern(depth);
    // Both integer depths use the .pam extension, so the bit depth in the name keeps their files
    // apart.
    const fs::path base = dir_ / ("frame_" + std::to_string(host::BitDepthOf(depth)));
    const fs::path written = WriteFrame(base, frame);
    EXPECT_EQ(written, FrameFilePath(base, depth));
    EXPECT_TRUE(SameBits(ReadFrame(base, depth), frame)) << "depth " << host::BitDepthOf(depth);
  }
}

TEST_F(FrameFileTest, SixteenBitFilesSayTheirMaximumAndStoreBigEndian) {
  OwnedWorld frame = OwnedWorld::Make(1, 1, Depth::k16);
  frame.Pixel16(0, 0) = {0x0102, 0x8000, 0x0304, 0x0506};  // alpha, red, green, blue
  const fs::path written = WriteFrame(dir_ / "one", frame);
  std::ifstream in(written, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 32768\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // Alpha, given first above, comes last in the file. The length 8 is needed because the second
  // byte is zero and would otherwise end the literal.
  EXPECT_EQ(file, header + std::string("\x80\x00\x03\x04\x05\x06\x01\x02", 8));
}

TEST_F(FrameFileTest, RefusesMissingAndMismatchedFiles) {
  EXPECT_THROW(ReadFrame(dir_ / "absent", Depth::k8), FrameFileError);
  WriteFrame(dir_ / "eight", Pattern(Depth::k8));
  EXPECT_THROW(ReadFrame(dir_ / "eight", Depth::k16), FrameFileError) << "maximum 255 read as 16 bits";
  const fs::path cut = WriteFrame(dir_ / "cut", Pattern(Depth::k16));
  // The header stays whole and only the low byte of the last alpha is lost, so the check after the
  // pixel loop has to catch it.
  fs::resize_file(cut, fs::file_size(cut) - 1);
  EXPECT_THROW(ReadFrame(dir_ / "cut", Depth::k16), FrameFileError);
  WriteFrame(dir_ / "float", Pattern(Depth::kFloat));
  // The colour file still reads correctly; the failure comes from opening the second file.
  fs::remove(dir_ / "float_alpha.pfm");
  EXPECT_THROW(ReadFrame(dir_ / "float", Depth::kFloat), FrameFileError);
}

}  // namespace
}  // namespace test_host
