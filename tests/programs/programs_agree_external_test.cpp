// The rows of the programs table that run ffmpeg: a scene whose input is a
// video (ffmpeg makes the clip here) through every program, and the demo,
// which writes its video with ffmpeg, against `orbulet render` of the same
// scene written as a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/testing/scratch_dir.h"
#include "programs/orbulet/demo_command.h"
#include "programs/orbulet/demo_scene.h"
#include "tests/programs/program_rows.h"

namespace program_rows {
namespace {

TEST(ProgramsAgreeExternal, AVideoInputRendersAsRenderRendersIt) {
  const fs::path dir = host::testing::ScratchDir();
  // Three red frames, then three blue: frame 4 is blue only when the
  // frame's own picture of the video is taken.
  for (int frame = 0; frame < 6; ++frame) {
    WriteSolidPng(dir / ("in." + std::to_string(frame) + ".png"), 96, 54,
                  frame < 3 ? PF_Pixel8{255, 230, 30, 20} : PF_Pixel8{255, 20, 40, 230});
  }
  // Lossless, so that each video frame is exactly its picture.
  const std::string encode = "ffmpeg -v error -nostdin -y -framerate 30 -i " +
                             (dir / "in.%d.png").string() + " -c:v ffv1 -pix_fmt bgra " +
                             (dir / "in.mkv").string();
  ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
  WriteText(dir / "video.json", R"({
    "input": "in.mkv",
    "params": {"Producer": [48, 27], "Radius X": 3, "Radius Y": 3, "Birth Rate": 3},
    "render": {"depth": 8}})");
  const SceneCase c{"video", dir / "video.json", 4, ".png", true};
  ExpectEveryProgramRendersAsRender(
      c, dir, std::vector<ProgramRow>(std::begin(kRenderingPrograms), std::end(kRenderingPrograms)));
}

// `orbulet demo` renders its built-in scene: the same scene as a file, with
// the demo's layer as its input image, renders the same frames.
TEST(ProgramsAgreeExternal, TheDemoRendersAsRenderRendersItsScene) {
  const fs::path dir = host::testing::ScratchDir();
  host::WriteFrameFile(dir / "demo_layer.png", cli::DemoLayer());
  nlohmann::json document = cli::DemoSceneDocument();
  document["input"] = "demo_layer.png";
  WriteText(dir / "demo.json", document.dump());

  std::ostringstream out, err;
  ASSERT_EQ(cli::RunDemo(ORBULET_MODULE_PATH, dir / "demo", out, err, 2), 0) << err.str();
  fs::create_directories(dir / "render");
  const SceneCase c{"demo", dir / "demo.json", 1};
  const host::OwnedWorld reference = RenderCommandPicture(c, dir / "render");
  const host::OwnedWorld demo = host::ReadImageFile(dir / "demo" / "frame_0001.png");
  ASSERT_EQ(demo.width(), reference.width());
  ASSERT_EQ(demo.height(), reference.height());
  for (A_long y = 0; y < reference.height(); ++y) {
    for (A_long x = 0; x < reference.width(); ++x) {
      const PF_Pixel8& a = demo.Pixel8(x, y);
      const PF_Pixel8& b = reference.Pixel8(x, y);
      ASSERT_TRUE(a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue)
          << "pixel " << x << "," << y << " differs";
    }
  }
}

}  // namespace
}  // namespace program_rows
