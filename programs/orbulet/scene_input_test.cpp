// Careless and hostile scenes read with the module's own parameters: each
// gives a short refusal or a warning naming its key, never a crash.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "host/image_io/image_file.h"
#include "host/render/effect_instance.h"
#include "programs/orbulet/param_table.h"
#include "host/scene/scene.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The parameter definitions come from the real module, loaded anew for each test. Cases within one
// test share the folder, and each Load overwrites scene.json.
class SceneInput : public ::testing::Test {
 protected:
  SceneInput()
      : dir_(host::testing::ScratchDir()) {}

  // The extra keys replace whole top-level entries and are not merged into them: a "width" of
  // 30001 gives a 30001 x 32 scene, and an "input" would replace the colour altogether.
  static json Solid(json extra) {
    json document = {{"width", 64}, {"height", 32}, {"input", {{"color", "#204060"}}}};
    document.update(extra);
    return document;
  }

  host::Scene Load(const json& document) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LoadScene opens it.
    std::ofstream(dir_ / "scene.json") << document.dump();
    return host::LoadScene(dir_ / "scene.json", host_.definitions());
  }

  // Only a SceneError counts as a refusal; any other exception escapes and fails the test. An
  // accepted scene gives a text that no expected message matches.
  std::string Refusal(const json& document) {
    try {
      Load(document);
    } catch (const host::SceneError& error) {
      return error.what();
    }
    return "(accepted)";
  }

  std::string Warnings(const json& document) {
    std::string all;
    // The loop's range is a member of the temporary scene, which keeps the whole scene alive until
    // the loop ends. A scene that is refused throws here and fails the test.
    for (const std::string& warning : Load(document).warnings) all += warning + "\n";
    return all;
  }

  // A PNG whose header declares the size and whose pixel data is empty.
  fs::path PngHeader(std::uint32_t width, std::uint32_t height) {
    // PNG stores its numbers with the high byte first: 40000 becomes 00 00 9C 40.
    const auto be32 = [](std::uint32_t value) {
      std::string bytes;
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
      return bytes;
    };
    // Type and data come in one string because the checksum covers both. The length field counts
    // the data alone, hence the 4 taken off: IHDR passes 17 bytes and declares 13.
    const auto chunk = [&](const std::string& type_and_data) {
      std::uint32_t crc = 0xFFFFFFFFu;
      for (unsigned char byte : type_and_data) {
        crc ^= byte;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      }
      return be32(static_cast<std::uint32_t>(type_and_data.size() - 4)) + type_and_data +
             be32(crc ^ 0xFFFFFFFFu);
    };
    // One bit of grey a pixel, and a private chunk as large as deflate
    // would need for that many pixels: a file refused for the size it
    // declares, not as one too short for it.
    const std::uint64_t packed = std::uint64_t{width} * height / 8 / 1032 + 1;
    // For 40000 x 20000 pixels, packed comes to 96900 bytes. The last five header bytes need their
    // explicit length, as a plain literal would end at its first zero.
    const std::string file = "\x89PNG\r\n\x1a\n" +
                             chunk("IHDR" + be32(width) + be32(height) +
                                   std::string("\x01\x00\x00\x00\x00", 5)) +
                             chunk("prIv" + std::string(packed, '\0')) + chunk("IDAT") +
                             chunk("IEND");
    std::ofstream(dir_ / "huge.png", std::ios::binary) << file;
    return dir_ / "huge.png";
  }

  fs::path dir_;
  host::EffectInstance host_{ORBULET_MODULE_PATH};
};

TEST_F(SceneInput, MessagesQuoteValuesShortened) {
  json nested = json::array();
  // Each round wraps the last value in an array of one, so the outermost array has a single value
  // however deep it goes.
  for (int level = 0; level < 50; ++level) nested = json::array({nested});
  const struct {
    json document;
    std::string message;
  } cases[] = {
      {Solid({{"params", {{"Animation", std::string(10'000'000, 'V')}}}}),
       "params.Animation: \"VVVVVVVVVV"},
      {Solid({{"params", {{"Producer", nested}}}}), "got an array of 1 values"},
      {Solid({{"render", {{"quality", std::string(500'000, 'q')}}}}), "(500000 characters)"},
      {Solid({{"params", {{std::string(100'000, 'n'), 1}}}}), "no such parameter"},
  };
  for (const auto& c : cases) {
    const std::string message = Refusal(c.document);
    // Only the start of a message is printed, so a failure to shorten it does not flood the log.
    EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 300);
    EXPECT_LT(message.size(), 2000u);
  }
}

// A number, a string and a fraction share one upper limit, which is itself allowed.
TEST_F(SceneInput, FrameRateFormsShareTheirLimits) {
  for (const json& fps : {json(1000000), json("1000000"), json("1000000/1000000")}) {
    EXPECT_EQ(Refusal(Solid({{"fps", fps}})), "(accepted)") << fps;
  }
  // These go one past the limit, in the denominator too, and then to values that integer types
  // handle badly: the largest 32-bit int, 2^32, which would become 0 if cut to 32 bits, and a
  // number too large for 64 bits.
  for (const json& fps : {json(1000001), json("1000001"), json("30/1000001"),
                          json(2147483647), json("2147483647/1"), json(4294967296.0),
                          json("99999999999999999999")}) {
    const std::string message = Refusal(Solid({{"fps", fps}}));
    EXPECT_NE(message.find("fps: expected"), std::string::npos) << fps << ": " << message;
    EXPECT_NE(message.find("from 1 to 1000000"), std::string::npos) << message;
  }
}

TEST_F(SceneInput, LayerSizesAreCheckedBeforeAllocating) {
  EXPECT_NE(Refusal(Solid({{"width", 30001}})).find("from 1 to 30000"), std::string::npos);
  fs::create_directories(dir_ / "folder.png");
  // PngHeader writes its file while this table is built, before the first scene is loaded. The
  // length of 14 keeps the NUL and the ".txt" after it, where a plain literal would end at
  // "input.png".
  const struct {
    json input;
    std::string message;
  } cases[] = {
      {PngHeader(40000, 20000).filename().string(),
       "huge.png declares 40000 x 20000 pixels, beyond the 30000 pixels a side"},
      {"folder.png", "folder.png is a directory, not an image file"},
      {std::string("input.png\0.txt", 14), "a file name cannot hold a NUL character"},
      {"absent.png", "cannot read image"},
  };
  for (const auto& c : cases) {
    const std::string message = Refusal({{"input", c.input}});
    EXPECT_NE(message.find("input: "), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(SceneInput, SceneFilesThatAreNoFilesAreNamed) {
  fs::create_directories(dir_ / "folder.json");
  const struct {
    fs::path file;
    const char* message;
  } cases[] = {
      {dir_ / "absent.json", "cannot open the scene file: no such file"},
      {dir_ / "folder.json", "a directory, not a scene file"},
      {"/dev/null", "not a regular file"},  // would read as empty, or block for a FIFO
  };
  for (const auto& c : cases) {
    try {
      host::LoadScene(c.file, host_.definitions());
      ADD_FAILURE() << "accepted " << c.file;
    } catch (const host::SceneError& error) {
      // The whole message is compared, so the path must stand once in front with nothing added
      // around the text.
      EXPECT_EQ(std::string(error.what()), c.file.string() + ": " + c.message);
    }
  }
}

TEST_F(SceneInput, ClampedValuesAreReported) {
  // The indices in a warning lead to the exact number: Producer[1][1][1] is the second key, its
  // value, and the second coordinate, here -40000.
  const struct {
    json params;
    std::string warning;
  } cases[] = {
      {{{"Producer", {1e6, 10}}}, "params.Producer[0]: 1000000 pixels lies outside the range a host holds"},
      {{{"Producer", {{0, {10, 10}}, {1, {10, -40000}}}}}, "params.Producer[1][1][1]: -40000 pixels"},
      {{{"Direction", 1e9}}, "params.Direction: 1000000000 degrees lies outside"},
      {{{"Blob Influence", 50}},
       "clamped to 1 (scenes give this percent slider as a fraction, 0 to 1 for the 0 % to 100 %"},
      {{{"Birth Rate", 500}, {"Longevity (sec)", 10}},
       "about 600000 particles alive at once"},
  };
  for (const auto& c : cases) {
    const std::string warnings = Warnings(Solid({{"params", c.params}}));
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.params << ": " << warnings;
  }
  // Coordinates of 30000 either way and two full turns are still held as given, so an ordinary
  // scene must load without a warning.
  EXPECT_EQ(Warnings(Solid({{"params", {{"Producer", {30000, -30000}}, {"Direction", 720}}}})), "");
}

TEST_F(SceneInput, PercentSlidersTakeAPercentString) {
  const PF_ParamIndex influence = *host_.definitions().IndexOf("Blob Influence");
  const host::Scene scene = Load(Solid({{"params", {{"Blob Influence", "50%"}}}}));
  ASSERT_EQ(scene.params.size(), 1u);
  EXPECT_EQ(scene.params[0].index, influence);
  // The percent string is stored as a fraction, the same form a scene gives as a number: "50%"
  // becomes 0.5.
  EXPECT_DOUBLE_EQ(scene.params[0].keys[0].value.x, 0.5);
  // These lack the sign, put a space before it, or have no number in front of it.
  for (const char* bad : {"50", "50 %", "%", "half%"}) {
    EXPECT_NE(Refusal(Solid({{"params", {{"Blob Influence", bad}}}})).find("percentage such as"),
              std::string::npos)
        << bad;
  }
  // `orbulet params` lists the range scenes use beside the one shown.
  const std::string table = ParamsTable(host_.definitions());
  EXPECT_NE(table.find("0.0 % to 100.0 % (scene 0 to 1)"), std::string::npos) << table;
  // The entries of ParamsJson are in the module's parameter order, so the index from the
  // definitions finds the slider here.
  EXPECT_EQ(ParamsJson(host_.definitions())[influence]["scene_range"], json({0.0, 1.0}));
  // Other sliders take numbers only.
  EXPECT_NE(Refusal(Solid({{"params", {{"Velocity", "50%"}}}})).find("expected a number"),
            std::string::npos);
}

// A picture whose name holds '#' or '%' is read as that file when it exists;
// otherwise the name is a sequence, and a bad one says both things.
TEST_F(SceneInput, NamesWithHashOrPercentAreFilesWhenTheyExist) {
  // The third value of the marked pixel is its green, 200, which is checked after loading to show
  // that this very picture was read.
  host::OwnedWorld picture = host::OwnedWorld::Make(6, 4, host::Depth::k8);
  picture.Pixel8(2, 1) = {255, 10, 200, 30};
  struct Case {
    const char* name;
    bool exists;
    const char* refusal;  // empty: read as the picture
  };
  // "100%.png" appears twice, so that only the presence of the file decides between a picture and
  // a sequence.
  const Case cases[] = {
      {"100%.png", true, ""},
      {"a#b.png", true, ""},
      {"50%%.png", true, ""},
      {"100%.png", false, "no file has this name, and as an image sequence"},
      {"a%x.png", false, "only a decimal conversion"},
  };
  for (const Case& c : cases) {
    // Each case needs a folder of its own: in a shared one, the "100%.png" written by the first
    // case would still be there for the case that expects it missing.
    const fs::path dir = host::testing::ScratchDir();
    if (c.exists) host::WriteFrameFile(dir / c.name, picture, {});
    std::ofstream(dir / "scene.json") << json{{"input", c.name}}.dump();
    try {
      const host::Scene scene = host::LoadScene(dir / "scene.json", host_.definitions());
      EXPECT_STREQ(c.refusal, "") << c.name << " was read";
      EXPECT_EQ(scene.layer.width(), 6) << c.name;
      EXPECT_EQ(scene.layer.Pixel8(2, 1).green, 200) << c.name;
      EXPECT_EQ(scene.layer_of_frame, nullptr) << c.name << " was taken as a sequence";
    } catch (const std::exception& error) {
      // Needed beside the next check, because searching for an empty text succeeds in any message
      // and would hide the refusal of a picture that should have been read.
      EXPECT_NE(c.refusal[0], '\0') << c.name << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace cli
