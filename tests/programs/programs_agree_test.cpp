// Every program renders what `orbulet render` renders for the same scene and
// frame, and refuses what `orbulet check` refuses, the same way.
#include <gtest/gtest.h>

#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/scratch_dir.h"
#include "programs/orbulet/check_command.h"
#include "programs/orbulet/controls_command.h"
#include "programs/orbulet/exit_status.h"
#include "tests/programs/program_rows.h"

namespace program_rows {
namespace {

// Small layers keep the table quick; between them the scenes cover a still
// image, a solid colour with a light of the composition at 16 bits, a float
// render written as EXR (scene-linear, premultiplied), and an image
// sequence whose frames change colour.
fs::path WriteScenes(const fs::path& dir) {
  WriteText(dir / "still.json", R"({
    "input": ")" + (fs::path(ORBULET_SOURCE_DIR) / "examples" / "input.png").string() + R"(",
    "params": {"Producer": [240, 120], "Birth Rate": 2, "Animation": "Explosive"},
    "render": {"depth": 8, "quality": "high"}})");
  WriteText(dir / "lit.json", R"({
    "width": 96, "height": 54, "input": {"color": "#336699"},
    "params": {"Producer": [48, 27], "Radius X": 3, "Radius Y": 3, "Birth Rate": 3,
               "Using": "AE Lights"},
    "render": {"depth": 16},
    "lights": [{"type": "point", "position": [20, 10, -100], "intensity": 150,
                "color": "#FFE0C0"}]})");
  WriteText(dir / "float.json", R"({
    "width": 96, "height": 54, "input": {"color": "#C08040"},
    "params": {"Producer": [48, 27], "Radius X": 3, "Radius Y": 3, "Birth Rate": 3},
    "render": {"depth": 32}})");
  WriteSequenceScene(dir);
  return dir;
}

class ProgramsAgree : public ::testing::TestWithParam<SceneCase> {};

TEST_P(ProgramsAgree, EveryProgramRendersWhatRenderRenders) {
  const fs::path dir = host::testing::ScratchDir();
  WriteScenes(dir);
  SceneCase c = GetParam();
  c.file = dir / c.file;
  ExpectEveryProgramRendersAsRender(
      c, dir, std::vector<ProgramRow>(std::begin(kRenderingPrograms), std::end(kRenderingPrograms)));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ProgramsAgree,
    ::testing::Values(SceneCase{"still", "still.json", 30, ".png", true},
                      SceneCase{"lit", "lit.json", 20},
                      SceneCase{"float", "float.json", 20, ".exr"},
                      SceneCase{"sequence_red", "sequence.json", 2, ".png", true},
                      SceneCase{"sequence_blue", "sequence.json", 5, ".png", true}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// A program that reads scene files: the refusal it gives for a scene, as the
// exception it ends with.
struct SceneReader {
  const char* program;
  std::function<void(const fs::path& scene, const fs::path& dir)> read;
};

const SceneReader kSceneReaders[] = {
    {"render",
     [](const fs::path& scene, const fs::path& dir) {
       cli::RenderOptions options;
       options.scene = scene.string();
       options.frames = "0";
       options.out = (dir / "frame_#.png").string();
       options.quiet = true;
       std::ostringstream out, err;
       cli::RunRender(ORBULET_MODULE_PATH, options, out, err);
     }},
    {"flat",
     [](const fs::path& scene, const fs::path& dir) {
       cli::FlatOptions options{scene.string(), "0", (dir / "flat").string()};
       std::ostringstream out, err;
       cli::RunFlat(ORBULET_MODULE_PATH, options, out, err);
     }},
    {"controls",
     [](const fs::path& scene, const fs::path&) {
       std::ostringstream out, err;
       cli::RunControls(ORBULET_MODULE_PATH, scene.string(), out, err);
     }},
    {"panel",
     [](const fs::path& scene, const fs::path& dir) {
       preview::EventFeed feed;
       preview::PreviewSession panel(ORBULET_MODULE_PATH, scene, dir / "range", feed);
     }},
    {"render layer: effect instance",
     [](const fs::path& scene, const fs::path&) {
       host::EffectInstance effect(ORBULET_MODULE_PATH);
       const host::Scene loaded = host::LoadScene(scene, effect.definitions());
       effect.ApplyScene(loaded);
     }},
};

// Each bad scene is refused by check (exit status 3, its problem listed)
// and by every reader with the same problem as the error it ends with, of
// the same exit status.
TEST(ProgramsAgree, EveryReaderRefusesWhatCheckRefuses) {
  const fs::path dir = host::testing::ScratchDir();
  const std::string solid = R"("width": 32, "height": 16, "input": {"color": "#102030"})";
  std::string deep = "1";
  for (int level = 0; level < 300; ++level) deep = "[" + deep + "]";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"duplicate_key", "{" + solid + R"(, "params": {"Birth Rate": 1, "Birth Rate": 2}})"},
      {"unknown_key", "{" + solid + R"(, "widht": 3})"},
      {"malformed", "{" + solid + ","},
      {"wrong_type", "{" + solid + R"(, "fps": "fast"})"},
      {"unknown_entry", "{" + solid + R"(, "params": {"Animation": "Sideways"}})"},
      {"unknown_param", "{" + solid + R"(, "params": {"Birth Ratio": 1}})"},
      {"too_deep", "{" + solid + R"(, "description": )" + deep + "}"},
      {"missing_input", R"({"input": "no_such_file.png"})"},
      {"missing_sequence", R"({"input": "none.####.png"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path scene = WriteText(dir / (std::string(c.name) + ".json"), c.text);
    std::ostringstream check_out, check_err;
    cli::CheckOptions check;
    check.scene = scene.string();
    ASSERT_EQ(cli::RunCheck(ORBULET_MODULE_PATH, check, check_out, check_err),
              cli::kExitCannotRender)
        << check_out.str();
    const std::string listed = check_err.str();
    for (const SceneReader& reader : kSceneReaders) {
      SCOPED_TRACE(reader.program);
      std::exception_ptr refusal;
      try {
        reader.read(scene, dir);
      } catch (...) {
        refusal = std::current_exception();
      }
      ASSERT_TRUE(refusal) << "accepted a scene check refuses:\n" << listed;
      EXPECT_EQ(cli::ExitStatusOf(refusal), cli::kExitCannotRender);
      try {
        std::rethrow_exception(refusal);
      } catch (const std::exception& error) {
        EXPECT_NE(listed.find("error: " + std::string(error.what()) + "\n"), std::string::npos)
            << "refused with: " << error.what() << "\ncheck listed:\n" << listed;
      }
    }
  }
}

}  // namespace
}  // namespace program_rows
