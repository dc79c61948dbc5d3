/*
 * Writes small generated frames and fields to scratch files, then compares what comes back,
 * exactly or to within one code value. Gradient supplies the frames and ExpectSamePixels compares
 * them after ReadImageFile, while several tests also open the file directly through OpenImageIO,
 * so that the stored samples are checked apart from the host's own reader. Tests that walk the
 * table from ImageFormats() take their cases from its rows. The tests share no state in memory,
 * and each keeps its files in a directory of its own.
 */
#include "host/image_io/image_file.h"

#include "host/core/session/pixel_convert.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace host {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Must be called from inside a running test, since current_test_info() is null elsewhere. The
// directory is created but not emptied, so files from an earlier run are still there when a test
// starts.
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
  // 35 pixels, so i below runs from 0 to 34, and the odd width and height would expose a swap of
  // rows and columns.
  OwnedWorld world = OwnedWorld::Make(7, 5, depth);
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const int i = y * world.width() + x;
      // Column 0 is wholly transparent; elsewhere pixel 10, for example, gets 370 % 256 = 114.
      const int alpha = (x == 0) ? 0 : (i * 37) % 256;
      switch (depth) {
        case Depth::k8:
          // The cast wraps blue modulo 256: i = 20 gives 260, stored as 4.
          world.Pixel8(x, y) = {static_cast<A_u_char>(alpha), static_cast<A_u_char>(i * 7),
                                static_cast<A_u_char>(255 - i), static_cast<A_u_char>(i * 13)};
          break;
        case Depth::k16:
          // Every channel stays within the world's 0 to 32768: alpha reaches at most 255 * 128 =
          // 32640 and red 34 * 901 = 30634.
          world.Pixel16(x, y) = {static_cast<A_u_short>(alpha * 128),
                                 static_cast<A_u_short>(i * 901),
                                 static_cast<A_u_short>(32768 - i * 3),
                                 static_cast<A_u_short>(i * 17)};
          break;
        case Depth::kFloat:
          // Green falls from 1.5 to -1.9 and blue from 0 to -8.5, so a writer that clamps to 0..1
          // fails the comparison.
          world.PixelFloat(x, y) = {alpha / 255.0f, i * 0.01f, 1.5f - i * 0.1f, -0.25f * i};
          break;
      }
    }
  }
  return world;
}

// The ASSERT lines return from this function only, before the loop can read outside the smaller
// world; the calling test carries on. Equal depths also mean that both sides go through the same
// conversion to float, so exact equality is a fair test.
void ExpectSamePixels(const OwnedWorld& expected, const OwnedWorld& actual) {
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
    // No options are passed, which means straight alpha even for EXR, whose row has premultiplied
    // as its default; otherwise the colours under alpha 0 would be lost.
    WriteFrameFile(path, frame);
    ExpectSamePixels(frame, ReadImageFile(path));
  }
}

TEST(ImageFile, SixteenBitWorldSpansTheWholeFileRange) {
  // Every world value 0..32768 once: each must reach the file at the nearest
  // 0..65535 value and come back unchanged.
  OwnedWorld world = OwnedWorld::Make(256, 129, Depth::k16);
  // 256 * 129 is 33024 pixels, enough for the 32769 values; the last 255 pixels repeat 32768.
  for (A_long i = 0; i < 256 * 129; ++i) {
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
  // Subimage 0, mip level 0, channels 0 up to but not including 4.
  ASSERT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT16, file.data()));
  // Pixel v holds the value v in all four channels, so its red sample stands at index v * 4.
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
    const char* name;
  } cases[] = {{Depth::kFloat, "float.png"}, {Depth::k8, "eight.pfm"},
               {Depth::k16, "sixteen.pfm"}, {Depth::k8, "eight.jpg"}};
  // The PNG row lists no float depth, the PFM row lists no frame depths at all, and no row has the
  // extension .jpg, so each case is refused for what the table says.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = ScratchFile(c.name);
    EXPECT_THROW(WriteFrameFile(path, Gradient(c.depth)), ImageFileError);
    // A refused write must leave nothing at the path, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(ImageFile, FieldIsWrittenAsOneFloatChannel) {
  FieldImage field{5, 3, {}};
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x) {
      // Stored row by row, from -3.2 at (0, 2) to 1.28 at (4, 0), so that negative values and
      // values above 1 are covered.
      field.values.push_back(-0.2f + 0.37f * static_cast<float>(x) - 1.5f * static_cast<float>(y));
    }
  }
  for (const char* name : {"field.exr", "field.pfm"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = ScratchFile(name);
    WriteFieldFile(path, field);
    auto input = OIIO::ImageInput::open(path.string());
    ASSERT_TRUE(input);
    ASSERT_EQ(input->spec().nchannels, 1);
    std::vector<float> values(15);
    ASSERT_TRUE(input->read_image(0, 0, 0, 1, OIIO::TypeDesc::FLOAT, values.data()));
    for (A_long y = 0; y < 3; ++y) {
      for (A_long x = 0; x < 5; ++x) {
        // PFM files store their rows from bottom to top; as the rows here differ, a missed flip
        // would show.
        EXPECT_EQ(values[y * 5 + x], field.values[y * 5 + x]) << x << "," << y;
      }
    }
  }
  // The PNG row has holds_fields false.
  EXPECT_THROW(WriteFieldFile(ScratchFile("field.png"), field), ImageFileError);
}

TEST(ImageFile, GreyAndAlphaLessFilesBecomeOpaqueLayers) {
  const std::filesystem::path path = ScratchFile("grey.png");
  const std::uint8_t grey[] = {0, 100, 200, 255};
  {
    auto output = OIIO::ImageOutput::create(path.string());
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->open(path.string(), OIIO::ImageSpec(2, 2, 1, OIIO::TypeDesc::UINT8)));
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, grey));
    // The file is complete only after close, and the inner scope releases the writer before
    // ReadImageFile opens the path.
    ASSERT_TRUE(output->close());
  }
  const OwnedWorld layer = ReadImageFile(path);
  ASSERT_EQ(layer.depth(), Depth::k8);
  // Pixel (0, 1) is the third stored value, 200; with rows and columns swapped it would be 100.
  const PF_Pixel8& pixel = layer.Pixel8(0, 1);
  EXPECT_EQ(pixel.alpha, 255);
  EXPECT_EQ(pixel.red, 200);
  EXPECT_EQ(pixel.green, 200);
  EXPECT_EQ(pixel.blue, 200);
  // ScratchFile creates the directory but not the file, so this path names nothing.
  EXPECT_THROW(ReadImageFile(ScratchFile("missing.png")), ImageFileError);
}

// Each row's depths in each alpha mode it allows: straight files give the
// world back exactly; premultiplied ones hold colour x alpha (to the
// nearest code value) and say so where the format can.
TEST(ImageFile, EveryFormatHoldsItsDepthsInItsAlphaModes) {
  // The loops follow the table, so a new row is tested without a change here. As the rows stand
  // they make 14 files: two PNG, six TIFF, six EXR, and none for PFM, whose frame_depths is empty.
  for (const ImageFormat& format : ImageFormats()) {
    for (const Depth depth : format.frame_depths) {
      for (const AlphaMode alpha : format.alpha_modes) {
        const std::string name = std::string(format.name) + " " +
                                 std::to_string(BitDepthOf(depth)) + " " +
                                 std::string(AlphaModeName(alpha));
        SCOPED_TRACE(name);
        const OwnedWorld frame = Gradient(depth);
        // Depth and alpha mode are both in the name, so no combination overwrites another's file.
        const std::filesystem::path path =
            ScratchFile("frame_" + std::to_string(BitDepthOf(depth)) + "_" +
                        std::string(AlphaModeName(alpha)) + std::string(format.extensions[0]));
        FrameFileOptions options;
        options.alpha = alpha;
        WriteFrameFile(path, frame, options);
        // Premultiplied files are not compared as worlds, since a pixel of alpha 0 has lost its
        // colour; only their stored samples are checked, further down.
        if (alpha == AlphaMode::kStraight) {
          // EXR files hold floats whatever the frame's depth.
          const bool as_float = format.type == ImageFileType::kExr && depth != Depth::kFloat;
          const OwnedWorld read = ReadImageFile(path);
          if (as_float) {
            ExpectSamePixels(ConvertDepth(frame, Depth::kFloat), read);
          } else {
            ExpectSamePixels(frame, read);
          }
        }
        OIIO::ImageSpec config;
        config.attribute("oiio:UnassociatedAlpha", 1);
        auto input = OIIO::ImageInput::open(path.string(), &config);
        ASSERT_TRUE(input);
        if (format.type == ImageFileType::kTiff) {
          // The fallback of 0 lets an associated file pass whether the reader reports 0 or leaves
          // the attribute out.
          EXPECT_EQ(input->spec().get_int_attribute("oiio:UnassociatedAlpha", 0),
                    alpha == AlphaMode::kStraight ? 1 : 0);
        }
        std::vector<float> values(7 * 5 * 4);
        // Read as FLOAT, integer samples are scaled to 0..1, which lets one comparison serve every
        // depth.
        ASSERT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, values.data()));
        // One code value of the world's depth (16-bit worlds step by 1/32768).
        const float code = depth == Depth::kFloat ? 0.0f : depth == Depth::k8 ? 1 / 255.0f
                                                                               : 1 / 32768.0f;
        for (A_long i = 0; i < 35; ++i) {
          const PF_PixelFloat p = frame.ReadAsFloat(i % 7, i / 7);
          // Pixel 10 of an 8-bit frame has red 70 and alpha 114, so its premultiplied red is 70 *
          // 114 / 255 = 31.29, stored as 31 and within one code value.
          const float scale = alpha == AlphaMode::kPremultiplied ? p.alpha : 1.0f;
          ASSERT_NEAR(values[i * 4 + 0], p.red * scale, code) << i;
          ASSERT_NEAR(values[i * 4 + 2], p.blue * scale, code) << i;
          ASSERT_NEAR(values[i * 4 + 3], p.alpha, code) << i;
        }
      }
    }
  }
}

// Every compression decodes to the same pixels, and the file says which
// one it used.
TEST(ImageFile, EveryCompressionDecodesToTheSamePixels) {
  const struct {
    const char* extension;
    Depth depth;
    std::vector<std::string> compressions;
  } cases[] = {
      {".png", Depth::k8, {"fast", "0", "1", "9"}},
      {".png", Depth::k16, {"fast", "0", "6"}},
      {".tif", Depth::k16, {"none", "lzw", "zip", "packbits"}},
      {".exr", Depth::kFloat, {"none", "rle", "zip", "zips", "piz"}},
  };
  for (const auto& c : cases) {
    for (const std::string& compression : c.compressions) {
      SCOPED_TRACE(std::string(c.extension) + " " + compression);
      const std::filesystem::path path = ScratchFile("c_" + compression + c.extension);
      FrameFileOptions options;
      options.compression = compression;
      WriteFrameFile(path, Gradient(c.depth), options);
      ExpectSamePixels(Gradient(c.depth), ReadImageFile(path));
      // This leaves the TIFF and EXR cases; for PNG only the pixels are compared.
      if (c.depth != Depth::k8 && std::string(c.extension) != ".png") {
        auto input = OIIO::ImageInput::open(path.string());
        ASSERT_TRUE(input);
        // The option strings are compared with the names OpenImageIO reports, so the two must stay
        // spelled alike.
        EXPECT_EQ(input->spec().get_string_attribute("compression"), compression);
      }
    }
  }
}

TEST(ImageFile, RefusesOptionsAFormatCannotHonour) {
  // Neither file has to exist, as only the extension is looked at; "a.EXR" also checks that case
  // is ignored. A null result would be dereferenced here, so both extensions must keep their rows.
  const ImageFormat& png = *FormatOfPath("a.png");
  const ImageFormat& exr = *FormatOfPath("a.EXR");
  const struct {
    const char* name;
    const ImageFormat& format;
    Depth depth;
    FrameFileOptions options;
    const char* message;
  } cases[] = {
      {"png premultiplied", png, Depth::k8, {AlphaMode::kPremultiplied, "", false, "", ""},
       "straight alpha only"},
      {"exr level", exr, Depth::kFloat, {AlphaMode::kStraight, "9", false, "", ""},
       "none, rle, zip, zips or piz"},
      {"png half", png, Depth::k16, {AlphaMode::kStraight, "", true, "", ""},
       "no half floats"},
      {"unknown colour space", exr, Depth::kFloat,
       {AlphaMode::kStraight, "", false, "sRGB", "no-such-space"}, "no-such-space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      EncodeFrame(Gradient(c.depth), c.format, c.options, "x");
      // Reached only when EncodeFrame did not throw. An exception of another type is not caught
      // below and fails the test by itself.
      ADD_FAILURE() << "encoded";
    } catch (const ImageFileError& error) {
      // The fragments tie each refusal to its cause: "9" is a valid PNG level, for instance, but
      // for EXR the message must list that format's own choices.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // Half floats hold what they can: the file is half, the values rounded.
  FrameFileOptions half;
  half.half = true;
  const std::filesystem::path path = ScratchFile("half.exr");
  WriteFrameFile(path, Gradient(Depth::kFloat), half);
  auto input = OIIO::ImageInput::open(path.string());
  ASSERT_TRUE(input);
  // Only the stored sample type is checked, since rounding to half changes values such as 0.01.
  EXPECT_EQ(input->spec().format, OIIO::TypeDesc::HALF);
}

}  // namespace
}  // namespace host
