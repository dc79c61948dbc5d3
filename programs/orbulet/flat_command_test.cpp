// `orbulet flat` end to end: the files it writes are the scene the reader
// gives back, and a refused command writes nothing.
#include "programs/orbulet/flat_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/render/effect_instance.h"
#include "host/flat_scene/flat_scene.h"
#include "host/image_io/image_file.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Writes a small scene, converts it, and reads the result back with the flat reader, so writer and
// reader are checked against each other.
TEST(FlatCommand, WritesTheSceneWithItsFrames) {
  const fs::path dir = host::testing::ScratchDir();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before RunFlat reads it.
  std::ofstream(dir / "small.json") << R"({"width": 6, "height": 4, "input": {"color": "#3080C0"},
    "params": {"Velocity": 0.5}, "render": {"depth": 16}})";
  std::ostringstream out, err;
  ASSERT_EQ(RunFlat(ORBULET_MODULE_PATH, {(dir / "small.json").string(), "3-5", (dir / "flat").string()}, out, err),
            0);
  EXPECT_NE(out.str().find("small.flat with 3 frames"), std::string::npos) << out.str();
  const flat_scene::FlatScene scene = flat_scene::ReadFlatScene(dir / "flat" / "small.flat");
  EXPECT_EQ(scene.frames, (std::vector<A_long>{3, 4, 5}));
  EXPECT_EQ(scene.render.depth, host::Depth::k16);
  EXPECT_EQ(scene.layer.width(), 6);
  // Pixel (5, 3) is the last one of a 6 by 4 layer, so a layer cut short or wrongly strided would
  // show here. The blue of #3080C0 is 0xC0, read as 8 bits although the render depth is 16.
  EXPECT_EQ(scene.layer.Pixel8(5, 3).blue, 0xC0);
  // Asserted because the next line indexes the first parameter.
  ASSERT_EQ(scene.params.size(), 1u);
  // 0.5 is exact in binary, so plain equality holds.
  EXPECT_EQ(scene.params[0].keys[0].value.x, 0.5);
}

TEST(FlatCommand, RefusedCommandsWriteNothing) {
  const fs::path dir = host::testing::ScratchDir();
  std::ofstream(dir / "good.json") << R"({"width": 6, "height": 4})";
  std::ofstream(dir / "bad.json") << R"({"width": 6, "height": 4, "params": {"Radius Z": 1}})";
  // The flat form holds one layer: a sequence's frames cannot share it.
  for (const char* frame : {"seq.0.png", "seq.1.png"}) {
    // The two pictures share one size, so the sequence is valid and only the frame count is left
    // to refuse.
    host::WriteFrameFile(dir / frame, host::OwnedWorld::Make(6, 4, host::Depth::k8));
  }
  std::ofstream(dir / "sequence.json") << R"({"input": "seq.#.png"})";
  const struct {
    FlatOptions options;
    const char* message;
  } cases[] = {
      {{(dir / "good.json").string(), "5-2x", (dir / "flat").string()}, "--frames"},
      {{(dir / "bad.json").string(), "1", (dir / "flat").string()}, "no such parameter"},
      {{(dir / "sequence.json").string(), "0-1", (dir / "flat").string()},
       "the scene's input changes per frame"},
  };
  // The cases stop at successive stages: parsing the list, loading the scene, and finding two
  // frames where the input changes per frame.
  for (const auto& c : cases) {
    std::ostringstream out, err;
    try {
      RunFlat(ORBULET_MODULE_PATH, c.options, out, err);
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // The cases share this output folder, so one left behind would fail the later cases too.
    EXPECT_FALSE(fs::exists(dir / "flat")) << c.message;
  }
}

}  // namespace
}  // namespace cli
