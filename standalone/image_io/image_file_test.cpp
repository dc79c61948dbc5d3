/*
 * Tests image files by writing small worlds or fields to scratch files and reading them back,
 * either with ReadImageFile or directly with OpenImageIO. The direct reads check what is stored in
 * the file, which a round trip alone would not show: two matching mistakes in writer and reader
 * would cancel out. Comparisons are exact, without a tolerance.
 */
#include "standalone/image_io/image_file.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace standalone {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Each test gets a directory named after itself, so tests may reuse file names without clashing.
// Nothing deletes the files afterwards, and a later run overwrites them.
std::filesystem::path ScratchFile(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    (std::string("orbulet_image_io_") + test->name());
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Channels that differ from each other and from pixel to pixel, with
// transparent pixels that keep a colour (a premultiplying writer loses it).
OwnedWorld Gradient(Depth depth) {
  OwnedWorld world = OwnedWorld::Make(7, 5, depth);
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const int i = y * world.width() + x;
      // The first column is fully transparent but still coloured.
      const int alpha = (x == 0) ? 0 : (i * 37) % 256;
      switch (depth) {
        case Depth::k8:
          // i runs to 34, so i * 13 reaches 442 and wraps to 186 in the cast; only variety matters
          // here.
          world.Pixel8(x, y) = {static_cast<A_u_char>(alpha), static_cast<A_u_char>(i * 7),
                                static_cast<A_u_char>(255 - i), static_cast<A_u_char>(i * 13)};
          break;
        case Depth::k16:
          // All values stay within 0 to 32768: the largest alpha is 255 * 128 = 32640 and the
          // largest red 34 * 901 = 30634.
          world.Pixel16(x, y) = {static_cast<A_u_short>(alpha * 128),
                                 static_cast<A_u_short>(i * 901),
                                 static_cast<A_u_short>(32768 - i * 3),
                                 static_cast<A_u_short>(i * 17)};
          break;
        case Depth::kFloat:
          // Green falls to -1.9 and blue to -8.5, and green starts at 1.5, so any clamping to 0 to
          // 1 would show up.
          world.PixelFloat(x, y) = {alpha / 255.0f, i * 0.01f, 1.5f - i * 0.1f, -0.25f * i};
          break;
      }
    }
  }
  return world;
}

void ExpectSamePixels(const OwnedWorld& expected, const OwnedWorld& actual) {
  // Depth is compared first because ReadAsFloat would hide a difference in it, and the sizes
  // before the loop keep the reads in range. A failed ASSERT returns from this helper only; the
  // calling test goes on.
  ASSERT_EQ(expected.depth(), actual.depth());
  ASSERT_EQ(expected.width(), actual.width());
  ASSERT_EQ(expected.height(), actual.height());
  for (A_long y = 0; y < expected.height(); ++y) {
    for (A_long x = 0; x < expected.width(); ++x) {
      const PF_PixelFloat e = expected.ReadAsFloat(x, y);
      const PF_PixelFloat a = actual.ReadAsFloat(x, y);
      EXPECT_EQ(e.alpha, a.alpha) << x << "," << y;
      EXPECT_EQ(e.red, a.red) << x << "," << y;
      EXPECT_EQ(e.green, a.green) << x << "," << y;
      EXPECT_EQ(e.blue, a.blue) << x << "," << y;
    }
  }
}

TEST(ImageFile, FramesRoundTripExactlyWithStraightAlpha) {
  const struct {
    Depth depth;
    const char* name;
  } cases[] = {{Depth::k8, "frame8.png"}, {Depth::k16, "frame16.png"}, {Depth::kFloat, "f.exr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnedWorld frame = Gradient(c.depth);
    const std::filesystem::path path = ScratchFile(c.name);
    WriteFrameFile(path, frame);
    ExpectSamePixels(frame, ReadImageFile(path));
  }
}

TEST(ImageFile, SixteenBitWorldSpansTheWholeFileRange) {
  // Every world value 0..32768 once: each must reach the file at the nearest
  // 0..65535 value and come back unchanged.
  OwnedWorld world = OwnedWorld::Make(256, 129, Depth::k16);
  for (A_long i = 0; i < 256 * 129; ++i) {
    // There are 33024 pixels for 32769 values, so the last 255 pixels repeat 32768.
    const auto v = static_cast<A_u_short>(std::min(i, 32768));
    world.Pixel16(i % 256, i / 256) = {v, v, v, v};
  }
  const std::filesystem::path path = ScratchFile("all16.png");
  WriteFrameFile(path, world);
  ExpectSamePixels(world, ReadImageFile(path));

  // Read as stored: without the attribute the reader would premultiply.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path.string(), &config);
  ASSERT_TRUE(input);
  std::vector<std::uint16_t> file(256 * 129 * 4);
  ASSERT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT16, file.data()));
  // Pixel i holds world value i, so its red channel is at i * 4 in the file buffer.
  const auto file_value = [&](int world_value) { return file[world_value * 4]; };
  EXPECT_EQ(file_value(0), 0);
  EXPECT_EQ(file_value(1), 2);           // 1.99997 rounds to 2
  EXPECT_EQ(file_value(16384), 32768);   // 32767.5: halves go up
  EXPECT_EQ(file_value(32767), 65533);   // 65533.0000305
  EXPECT_EQ(file_value(32768), 65535);
}

TEST(ImageFile, RefusesAFrameItsFileTypeCannotHold) {
  const struct {
    Depth depth;
    // Covers a depth that the type cannot hold, a type that takes fields only, and an unknown
    // extension.
    const char* name;
  } cases[] = {{Depth::kFloat, "float.png"}, {Depth::k8, "eight.exr"},
               {Depth::k16, "sixteen.pfm"}, {Depth::k8, "eight.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = ScratchFile(c.name);
    EXPECT_THROW(WriteFrameFile(path, Gradient(c.depth)), ImageFileError);
    // Shows that the refusal comes before the file is created.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(ImageFile, FieldIsWrittenAsOneFloatChannel) {
  FieldImage field{5, 3, {}};
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x) {
      // Values run from -3.2 to 1.28, so clamping would be noticed. Each row differs from the
      // others, so a PFM written top row first would fail as well.
      field.values.push_back(-0.2f + 0.37f * static_cast<float>(x) - 1.5f * static_cast<float>(y));
    }
  }
  for (const char* name : {"field.exr", "field.pfm"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = ScratchFile(name);
    WriteFieldFile(path, field);
    // Opened without the alpha attribute, since a single-channel field has no alpha to apply.
    auto input = OIIO::ImageInput::open(path.string());
    ASSERT_TRUE(input);
    ASSERT_EQ(input->spec().nchannels, 1);
    std::vector<float> values(15);
    ASSERT_TRUE(input->read_image(0, 0, 0, 1, OIIO::TypeDesc::FLOAT, values.data()));
    for (A_long y = 0; y < 3; ++y) {
      for (A_long x = 0; x < 5; ++x) {
        EXPECT_EQ(values[y * 5 + x], field.values[y * 5 + x]) << x << "," << y;
      }
    }
  }
  // PNG is a valid frame type but must be refused for fields.
  EXPECT_THROW(WriteFieldFile(ScratchFile("field.png"), field), ImageFileError);
}

TEST(ImageFile, GreyAndAlphaLessFilesBecomeOpaqueLayers) {
  const std::filesystem::path path = ScratchFile("grey.png");
  const std::uint8_t grey[] = {0, 100, 200, 255};
  {
    // The enclosing braces end the writer's life before the file is read back.
    auto output = OIIO::ImageOutput::create(path.string());
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->open(path.string(), OIIO::ImageSpec(2, 2, 1, OIIO::TypeDesc::UINT8)));
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, grey));
    ASSERT_TRUE(output->close());
  }
  const OwnedWorld layer = ReadImageFile(path);
  ASSERT_EQ(layer.depth(), Depth::k8);
  // Column 0 of row 1 is the third value written, 200, which must appear in all three colours.
  const PF_Pixel8& pixel = layer.Pixel8(0, 1);
  EXPECT_EQ(pixel.alpha, 255);
  EXPECT_EQ(pixel.red, 200);
  EXPECT_EQ(pixel.green, 200);
  EXPECT_EQ(pixel.blue, 200);
  // ScratchFile creates only the directory, so this path names a file that does not exist.
  EXPECT_THROW(ReadImageFile(ScratchFile("missing.png")), ImageFileError);
}

}  // namespace
}  // namespace standalone
