// Scene tooling of the orbulet command: overrides from the command line,
// the template, check and the built-in demo.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "programs/orbulet/check_command.h"
#include "programs/orbulet/demo_command.h"
#include "programs/orbulet/program_on_path.h"
#include "host/render/effect_instance.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/scene_command.h"
#include "host/core/session/fixed_point.h"
#include "host/scene/scene.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The stream is a temporary, so the file is flushed and closed by the end of that statement; a
// caller can pass the returned path straight to code that reads it.
fs::path WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
  return file;
}

TEST(SceneTooling, SetOverridesParametersAndSettings) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path file = WriteFile(dir / "scene.json", R"({"width": 40, "height": 20,
      "params": {"Birth Rate": 1, "Animation": "Jet"}, "render": {"depth": 8}})");
  host::EffectInstance host(ORBULET_MODULE_PATH);
  const host::ParamDefinitions& defs = host.definitions();
  // The edits are the list of NAME=VALUE texts and then an optional size, left out here. A
  // parameter may be named bare or with the params. prefix, and render.depth=16 has to win over
  // the 8 in the file.
  const host::Scene scene = host::LoadScene(
      file, defs,
      {{"Birth Rate=3", "Animation=Vortex", "params.Producer=[10, 5]", "Blob Influence=50%",
        "render.depth=16", "render.quality=draft", "fps=30000/1001"},
       std::nullopt});
  // The scene holds its parameters by index, so the name is resolved through the definitions
  // first. The first key is the whole value here because none of these edits gives a keyed list. A
  // parameter the scene lacks throws, which fails the test by name.
  const auto value = [&](const char* name) -> const host::ParamValue& {
    for (const host::ParamSetting& setting : scene.params) {
      if (setting.index == *defs.IndexOf(name)) return setting.keys.front().value;
    }
    throw std::runtime_error(std::string("not set: ") + name);
  };
  EXPECT_EQ(value("Birth Rate").x, 3);
  // A choice is stored as its entry's number, counted from 1 as in the refusal below that lists 1
  // "Explosive".
  EXPECT_EQ(value("Animation").x, 5);  // "Vortex"
  EXPECT_EQ(value("Producer").x, 10);
  EXPECT_EQ(value("Producer").y, 5);
  // The percent sign divides by 100, so 50% is stored as the fraction 0.5.
  EXPECT_EQ(value("Blob Influence").x, 0.5);
  EXPECT_EQ(scene.render.depth, host::Depth::k16);
  EXPECT_EQ(scene.render.quality, PF_Quality_LO);
  // The rate keeps its numerator as a whole number, so 30000/1001 is not rounded to 29.97.
  EXPECT_EQ(scene.render.rate.scale, 30000u);

  // Edits are read like the file: refusals name the key and the choices,
  // after the edit, which is where the fault is (not the file).
  const struct {
    std::vector<std::string> sets;
    std::string message;
  } refused[] = {
      {{"Birth Rate"}, "--set \"Birth Rate\": expected NAME=VALUE"},
      {{"Animation=Spiral"}, "params.Animation: \"Spiral\" is not an entry; the entries are 1 \"Explosive\""},
      {{"render.depth=12"}, "render.depth: expected 8, 16 or 32, got 12"},
      {{"render.speed=2"}, "render: unknown key \"speed\""},
      {{"Birth Rte=2"}, "params.\"Birth Rte\": no such parameter"},
  };
  for (const auto& c : refused) {
    try {
      host::LoadScene(file, defs, {c.sets, std::nullopt});
      ADD_FAILURE() << "accepted " << c.sets.front();
    } catch (const host::SceneEditError& error) {
      // Searching backwards from position 0 can match at the start alone, so this asks whether the
      // message begins with the edit as it was typed.
      EXPECT_EQ(std::string(error.what()).rfind("--set \"" + c.sets.front() + "\": ", 0), 0u)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(SceneTooling, SizeScalesTheLayerAndItsPoints) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path file = WriteFile(dir / "scene.json", R"({"width": 100, "height": 50,
      "input": {"color": "#FF0000"},
      "params": {"Producer": [[0, [50, 25]], [1, [10, 40]]], "Light Position": [20, 5]}})");
  host::EffectInstance host(ORBULET_MODULE_PATH);
  const host::ParamDefinitions& defs = host.definitions();
  // The letter x and the multiplication sign are both accepted between the two numbers.
  for (const char* size : {"300x100", "300\u00d7100"}) {
    // Going from 100x50 to 300x100 multiplies x by 3 and y by 2. The unequal factors expose a
    // point scaled by the wrong axis.
    const host::Scene scene = host::LoadScene(file, defs, {{}, size});
    EXPECT_EQ(scene.layer.width(), 300);
    EXPECT_EQ(scene.layer.height(), 100);
    // The last pixel of the new size lies outside the original 100x50, so its red shows that the
    // fill covers the whole enlarged layer.
    EXPECT_EQ(scene.layer.Pixel8(299, 99).red, 255);
    ASSERT_EQ(scene.params.size(), 2u);
    for (const host::ParamSetting& setting : scene.params) {
      const bool producer = setting.index == *defs.IndexOf("Producer");
      // The last key is read so that a keyed parameter is checked beyond its first key: Producer
      // ends at [10, 40], which becomes 30, 80. Light Position has one value, [20, 5], which
      // becomes 60, 10.
      const host::ParamValue& last = setting.keys.back().value;
      EXPECT_EQ(last.x, producer ? 30 : 60) << size;
      EXPECT_EQ(last.y, producer ? 80 : 10) << size;
    }
  }
  // No input.png is written, so the expected refusal has to be about the size and not about a
  // picture that cannot be read.
  const fs::path image = WriteFile(dir / "image.json", R"({"input": "input.png"})");
  // The sizes cover a text with no height, a width below the smallest and a width above the
  // largest; the last row pairs a well-formed size with an image layer.
  for (const auto& [path, size, message] :
       {std::tuple{file, "300", "expected WIDTHxHEIGHT"}, std::tuple{file, "0x10", "from 1 to 30000"},
        std::tuple{file, "40000x10", "from 1 to 30000"},
        std::tuple{image, "300x100", "--size is for solid and transparent layers"}}) {
    try {
      host::LoadScene(path, defs, {{}, size});
      ADD_FAILURE() << "accepted " << size;
    } catch (const host::SceneError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

TEST(SceneTooling, TemplateHoldsEveryDefault) {
  host::EffectInstance host(ORBULET_MODULE_PATH);
  std::ostringstream out;
  ASSERT_EQ(RunSceneTemplate(ORBULET_MODULE_PATH, "200x100", out), 0);
  const json document = json::parse(out.str());
  EXPECT_EQ(document["params"]["Blob Birth Size"], 0.15);
  // The template writes a choice as its entry's name, although the scene stores a number.
  EXPECT_EQ(document["params"]["Animation"], "Explosive");
  // Half of 200x100: this point's default follows the requested size, so it would differ for
  // another one.
  EXPECT_EQ(document["params"]["Producer"], json({100, 50}));
  const host::Scene scene =
      host::ParseScene(document, ORBULET_SOURCE_DIR, host.definitions());
  EXPECT_TRUE(scene.warnings.empty());

  // Every settable parameter is there, and setting it changes nothing.
  host::Session& session = host.session();
  // The session gets its own copy because the scene is const and is applied as a whole further
  // down.
  session.SetInputLayer(scene.layer.Clone());
  const host::ParamStore& store = session.params();
  EXPECT_EQ(scene.params.size(), 28u);  // 33 less the input layer and two groups' starts and ends
  // The defaults must be read before ApplyScene, which writes to the same store; read afterwards,
  // they would be compared with themselves. Both reads use time 0 and the template's 200x100, so
  // that points resolve against the same layer size.
  std::vector<host::ParamValue> defaults;
  for (const host::ParamSetting& setting : scene.params) {
    defaults.push_back(store.ValueAt(setting.index, 0.0, 200, 100));
  }
  ApplyScene(scene, session);
  for (std::size_t i = 0; i < scene.params.size(); ++i) {
    const PF_ParamIndex index = scene.params[i].index;
    const host::ParamValue value = store.ValueAt(index, 0.0, 200, 100);
    const char* name = host.definitions().at(index).name;
    // Comparing in fixed point lets a decimal such as 0.15 pass when its text and the built-in
    // default land on the same fixed step, even if the doubles differ slightly.
    EXPECT_EQ(host::ToFixed(value.x), host::ToFixed(defaults[i].x)) << name;
    EXPECT_EQ(value.y, defaults[i].y) << name;
    EXPECT_EQ(value.color.red, defaults[i].color.red) << name;
    EXPECT_EQ(value.color.alpha, defaults[i].color.alpha) << name;
  }
}

// Builds the options for one check; without edits the file is checked as it stands.
CheckOptions CheckOf(const fs::path& scene, host::SceneEdits edits = {}) {
  CheckOptions options;
  options.scene = scene.string();
  options.edits = std::move(edits);
  return options;
}

TEST(SceneTooling, CheckListsEveryProblem) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path file = WriteFile(dir / "scene.json", R"({"width": 40, "height": 20, "colour": 1,
      "fps": 0,
      "params": {"Velocity": "fast", "Animation": "Spin", "Birth Rate": 2, "Blob Influence": 5},
      "render": {"depth": 10, "quality": "draft"},
      "lights": [{"type": "spot"}, {"type": "laser"}, {"type": "point", "intensity": "hi"}]})");
  std::ostringstream out;
  std::ostringstream err;
  // One run has to report all the faults instead of stopping at the first. The seven counted are
  // colour, fps, Velocity, Animation, depth and the two faulty lights. Blob Influence at 5 is a
  // warning and stays out of the count.
  EXPECT_EQ(RunCheck(ORBULET_MODULE_PATH, CheckOf(file), out, err), kExitCannotRender);
  const std::string report = err.str();
  for (const char* problem :
       {"unknown key \"colour\"", "fps: expected", "params.Velocity: expected a number",
        "params.Animation: \"Spin\" is not an entry", "render.depth: expected 8, 16 or 32",
        "lights[1].type: \"laser\" is not a light type", "lights[2].intensity: expected a number",
        "warning: " , "params.\"Blob Influence\": 5 lies outside", "7 problems"}) {
    EXPECT_NE(report.find(problem), std::string::npos) << problem << "\n" << report;
  }
  // Birth Rate is valid, so a mention of it would be a false report.
  EXPECT_EQ(report.find("Birth Rate"), std::string::npos) << report;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    // Error lines must begin with the scene's path, so that each can be traced to its file;
    // warnings and the closing count are passed over.
    if (line.starts_with("error: ")) {
      EXPECT_EQ(line.find("error: " + file.string() + ": "), 0u) << line;
    }
  }

  const fs::path good = WriteFile(dir / "good.json", R"({"width": 40, "height": 20})");
  std::ostringstream good_out;
  std::ostringstream good_err;
  // The check takes the same edits as a render: with a parameter and a size overridden the scene
  // still passes. Fresh streams keep the earlier report out of the exact comparison below.
  EXPECT_EQ(RunCheck(ORBULET_MODULE_PATH, CheckOf(good, {{"Birth Rate=2"}, "80x40"}), good_out,
                     good_err), 0);
  EXPECT_EQ(good_out.str(), good.string() + ": ok\n");
  std::ostringstream broken_err;
  // The text stops after a comma, so there is no document to examine and the parse failure itself
  // is what must be reported.
  EXPECT_EQ(RunCheck(ORBULET_MODULE_PATH, CheckOf(WriteFile(dir / "broken.json", "{\"a\": 1,")),
                     out, broken_err), kExitCannotRender);
  EXPECT_NE(broken_err.str().find("not valid JSON"), std::string::npos) << broken_err.str();
}

TEST(SceneTooling, DemoWritesFramesSheetAndVideo) {
  // The test does not create this subfolder, so RunDemo has to.
  const fs::path dir = host::testing::ScratchDir() / "demo";
  std::ostringstream out;
  std::ostringstream err;
  // Seven frames are asked for. A failure ends the test here, since the files read below would not
  // be there.
  ASSERT_EQ(RunDemo(ORBULET_MODULE_PATH, dir, out, err, 7), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // Frames are numbered from 0, so these are the first and last of the seven, and frame_0007 would
  // be one too many.
  for (const char* name : {"frame_0000.png", "frame_0006.png"}) {
    auto input = OIIO::ImageInput::open((dir / name).string());
    ASSERT_TRUE(input) << name;
    EXPECT_EQ(input->spec().width, kDemoWidth);
    EXPECT_EQ(input->spec().height, kDemoHeight);
  }
  EXPECT_FALSE(fs::exists(dir / "frame_0007.png"));
  EXPECT_NE(out.str().find("contact sheet: " + (dir / "contact_sheet.png").string()), std::string::npos);
  auto sheet = OIIO::ImageInput::open((dir / "contact_sheet.png").string());
  ASSERT_TRUE(sheet);
  EXPECT_GT(sheet->spec().width, sheet->spec().height);  // seven tiles in a row
  // The video depends on the machine: with ffmpeg on the path the file must exist and hold more
  // than a token amount of data, and without it the demo still succeeds and says what to install.
  if (FindOnPath("ffmpeg")) {
    EXPECT_NE(out.str().find("video:         " + (dir / "demo.mp4").string()), std::string::npos);
    EXPECT_GT(fs::file_size(dir / "demo.mp4"), 1000u);
  } else {
    EXPECT_NE(out.str().find("install ffmpeg for an MP4"), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace cli
