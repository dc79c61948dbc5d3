// The orbulet commands end to end, with the module built beside the tests.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "programs/orbulet/about_command.h"
#include "programs/orbulet/controls_command.h"
#include "host/files/companion_library.h"
#include "host/image_io/image_library.h"
#include "host/render/effect_instance.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/param_table.h"
#include "programs/orbulet/preview/panel_library.h"
#include "programs/orbulet/render_command.h"
#include "host/image_io/image_file.h"
#include "host/scene/scene.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed before the path is returned. A
// second call with the same directory and name replaces the earlier scene.
fs::path WriteScene(const fs::path& dir, const std::string& text,
                    const std::string& name = "scene.json") {
  std::ofstream(dir / name) << text;
  return dir / name;
}

// The tests below lean on these values: depth 16 is what makes the written PNGs 16-bit, and the
// width of 64 is what puts the region "0,0,65,10" out of bounds.
constexpr const char* kSmallScene = R"({
  "width": 64, "height": 48, "input": {"color": "#3080C0"},
  "params": {"Producer": [32, 24], "Velocity": 0.5, "Gravity": 0, "Birth Rate": 2,
             "Blob Birth Size": 0.5, "Blob Death Size": 0.5},
  "render": {"depth": 16}
})";

TEST(CliCommands, AboutShowsLineBreaksForCarriageReturns) {
  const std::string about = AboutText(ORBULET_MODULE_PATH);
  EXPECT_NE(about.find("VQ Orbulet, v1.9"), std::string::npos) << about;
  // An empty line in the message has to come through as two line breaks in a row.
  EXPECT_NE(about.find("\n\nBlobby particle effect."), std::string::npos) << about;
  EXPECT_EQ(about.find('\r'), std::string::npos);
}

// Pins the parameter table that the loaded module registers. The numbers in brackets are positions
// in that table, so adding, removing or moving a parameter shifts them. The disk id is a separate
// number: "Using" stands at position 17 but has disk id 31.
TEST(CliCommands, ParamsComeFromTheModule) {
  host::EffectInstance host(ORBULET_MODULE_PATH);
  const nlohmann::json params = ParamsJson(host.definitions());
  ASSERT_EQ(params.size(), 33u);
  EXPECT_EQ(params[0]["kind"], "layer");
  EXPECT_EQ(params[14]["name"], "Blob Birth Size");
  EXPECT_EQ(params[14]["default"]["shown"], "0.15");
  EXPECT_EQ(params[17]["name"], "Using");
  EXPECT_EQ(params[17]["disk_id"], 31);
  EXPECT_EQ(params[11]["entries"].size(), 14u);
}

// Covers two ways a module can fail to load: no file at the path, and a file that is there but is
// not a shared library. Both must end in a RenderError that names the path.
TEST(CliCommands, MissingOrBrokenModulesAreRefused) {
  const fs::path dir = host::testing::ScratchDir();
  std::ofstream(dir / "broken.so") << "not a shared library";
  for (const fs::path& module : {dir / "absent.so", dir / "broken.so"}) {
    try {
      host::EffectInstance host(module.string());
      ADD_FAILURE() << "loaded " << module;
    } catch (const host::RenderError& error) {
      EXPECT_NE(std::string(error.what()).find(module.string()), std::string::npos)
          << error.what();
      EXPECT_EQ(ExitStatusOf(error), kExitRetry);  // another machine's install may have it
    }
  }
}

// The shared objects the command loads for some commands only: found
// beside the program, each exporting its entry; one that cannot be loaded
// is said with its path and, like a missing module, worth a retry.
TEST(CliCommands, CompanionLibrariesLoadOrAreRefusedWithTheirPath) {
  EXPECT_NE(host::LoadCompanionEntry(preview::kPanelLibraryFileName, preview::kPanelEntry),
            nullptr);
  EXPECT_NE(host::LoadCompanionEntry(host::kImageLibraryFileName, host::kImageLibraryEntry),
            nullptr);
  // The first case fails because there is no such library, so the message must hold the full path
  // that was tried. The second finds a real library and fails at the symbol lookup, so the message
  // must name the entry.
  const struct {
    const char* file;
    const char* entry;
    std::string message;
  } cases[] = {
      {"orbulet_absent_part.so", "Entry",
       host::CompanionLibraryPath("orbulet_absent_part.so").string()},
      {preview::kPanelLibraryFileName, "NoSuchEntry", "exports no NoSuchEntry"},
  };
  for (const auto& c : cases) {
    try {
      host::LoadCompanionEntry(c.file, c.entry);
      ADD_FAILURE() << "loaded " << c.file << " " << c.entry;
    } catch (const host::CompanionLibraryError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(ExitStatusOf(error), kExitRetry);
    }
  }
}

// Renders three frames with two threads and checks the files on disk, then renders the last frame
// again with a region and compares the pixels of the two runs.
TEST(CliCommands, RenderWritesEveryFrameAndField) {
  const fs::path dir = host::testing::ScratchDir();
  RenderOptions options;
  options.scene = WriteScene(dir, kSmallScene).string();
  options.frames = "3-5";
  options.out = (dir / "new" / "dir" / "f_%03d.png").string();  // directories made on demand
  // The two patterns number differently: for frame 3, "%03d" above gives f_003.png, while a single
  // "#" gives field_3.pfm.
  options.dump_field = (dir / "field_#.pfm").string();
  options.threads = 2;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunRender(ORBULET_MODULE_PATH, options, out, err), 0) << err.str();
  for (int frame = 3; frame <= 5; ++frame) {
    // The "f_00" prefix matches the three-digit padding only for frames below 10, which holds for
    // 3 to 5.
    const fs::path file = dir / "new" / "dir" / ("f_00" + std::to_string(frame) + ".png");
    ASSERT_TRUE(fs::exists(file)) << out.str();
    auto input = OIIO::ImageInput::open(file.string());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->spec().format, OIIO::TypeDesc::UINT16);  // render.depth 16
    EXPECT_EQ(input->spec().width, 64);
    EXPECT_TRUE(fs::exists(dir / ("field_" + std::to_string(frame) + ".pfm")));
  }
  EXPECT_NE(out.str().find("3 frames, median"), std::string::npos) << out.str();

  // The smart path with a region writes the same pixels inside the region.
  const host::OwnedWorld whole = host::ReadImageFile(dir / "new" / "dir" / "f_005.png");
  // The same options object is used again, so the scene and thread count carry over. The field
  // dump is switched off, and only the frame number, output and region differ from the first run.
  options.frames = "5";
  options.out = (dir / "region_#.png").string();
  options.dump_field.reset();
  options.region = "8,4,40,30";
  ASSERT_EQ(RunRender(ORBULET_MODULE_PATH, options, out, err), 0) << err.str();
  const host::OwnedWorld part = host::ReadImageFile(dir / "region_5.png");
  // The region reads as left, top, right, bottom with the last two excluded: "8,4,40,30" covers x
  // 8 to 39 and y 4 to 29. Both images are indexed with the same coordinates, so the region's file
  // keeps the positions of the whole frame.
  for (A_long y = 4; y < 30; ++y) {
    for (A_long x = 8; x < 40; ++x) {
      // Compares the bytes of the whole pixel, so alpha and colour must match exactly, with no
      // tolerance.
      ASSERT_EQ(std::memcmp(&part.Pixel16(x, y), &whole.Pixel16(x, y), sizeof(PF_Pixel16)), 0)
          << x << "," << y;
    }
  }
}

// Each case spoils one option of a valid render and expects an exception that names the culprit,
// the matching exit status, and no output directory.
TEST(CliCommands, RefusedRendersWriteNothing) {
  const fs::path dir = host::testing::ScratchDir();
  const std::string good_scene = WriteScene(dir, kSmallScene).string();
  // Builds valid options and lets the case change them, so that a refusal can only come from that
  // one change.
  const auto options = [&](auto change) {
    RenderOptions o;
    o.scene = good_scene;
    o.frames = "0-2";
    o.out = (dir / "out" / "f_##.png").string();
    change(o);
    return o;
  };
  const struct {
    RenderOptions options;
    const char* message;
    // Mistakes on the command line are the usual case here; the misspelt scene overrides this,
    // since there the file is at fault.
    ExitStatus status = kExitUsage;
  } cases[] = {
      {options([](RenderOptions& o) { o.frames = "5-"; }), "--frames"},
      {options([&](RenderOptions& o) { o.out = (dir / "out" / "f.png").string(); }),
       "holds no frame number"},
      {options([&](RenderOptions& o) { o.out = (dir / "out" / "f_##.pfm").string(); }),
       "is written as .png"},
      {options([&](RenderOptions& o) { o.dump_field = (dir / "out" / "d_#.png").string(); }),
       "--dump-field"},
      {options([](RenderOptions& o) { o.region = "0,0,65,10"; }), "--region"},
      {options([](RenderOptions& o) { o.region = "1,2,3"; }), "--region"},
      {options([&](RenderOptions& o) {
         // This needs its own file name. The table is filled before any case runs, so writing to
         // the default scene.json would replace the good scene that the other cases use.
         o.scene = WriteScene(dir, R"({"width": 8, "height": 8, "params": {"Radius Z": 1}})",
                              "misspelt.json")
                       .string();
       }),
       "params.\"Radius Z\": no such parameter", kExitCannotRender},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    try {
      RunRender(ORBULET_MODULE_PATH, c.options, out, err);
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const std::exception& error) {
      // The cases may throw different exception types, so the test goes by the message and by the
      // status that ExitStatusOf derives from the error.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(ExitStatusOf(error), c.status) << error.what();
    }
    // Renders create missing directories, so even an empty "out" would show that the refusal came
    // too late. The directory is shared, and one left behind by a case fails the later cases as
    // well.
    EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
  }
}

// Runs the module's update-controls command on three light choices: the defaults, a point light,
// and the composition's own lights. Position and direction are never active together, and with "AE
// Lights" neither is.
TEST(CliCommands, ControlsFollowTheLightChoice) {
  const fs::path dir = host::testing::ScratchDir();
  const struct {
    const char* params;
    bool position_active;
    bool direction_active;
    bool intensity_active;
    bool uses_lights;
  } cases[] = {
      {R"({})", false, true, true, false},
      {R"({"Light Type": "Point Light"})", true, false, true, false},
      {R"({"Using": "AE Lights"})", false, false, false, true},
  };
  for (const auto& c : cases) {
    // Each pass overwrites the same scene.json; it is read again by QueryControls before the next
    // pass.
    const fs::path scene = WriteScene(
        dir, std::string(R"({"width": 8, "height": 8, "params": )") + c.params + "}");
    const ControlsReport report = QueryControls(ORBULET_MODULE_PATH, scene.string());
    // An unknown name fails the test instead of passing for a greyed control, which the returned
    // false alone would look like.
    const auto active = [&](const std::string& name) {
      for (const ControlState& control : report.light_controls) {
        if (control.name == name) return control.active;
      }
      ADD_FAILURE() << "no control " << name;
      return false;
    };
    EXPECT_EQ(active("Light Position"), c.position_active) << c.params;
    EXPECT_EQ(active("Light Direction"), c.direction_active) << c.params;
    EXPECT_EQ(active("Light Intensity"), c.intensity_active) << c.params;
    // Light Type shares the expected value of Light Intensity: both are greyed only when the
    // composition's lights are in use.
    EXPECT_EQ(active("Light Type"), c.intensity_active) << c.params;
    EXPECT_TRUE(active("Using")) << c.params;
    EXPECT_EQ(report.uses_composition_lights, c.uses_lights) << c.params;
  }
}

TEST(CliCommands, EveryExampleSceneLoadsCleanly) {
  host::EffectInstance host(ORBULET_MODULE_PATH);
  int scenes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ORBULET_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".json") continue;
    ++scenes;
    const host::Scene scene = host::LoadScene(entry.path(), host.definitions());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(scene.warnings.empty()) << entry.path() << ": " << scene.warnings.front();
  }
  // Without a lower bound the test would pass on a folder that holds no scenes at all.
  EXPECT_GE(scenes, 15);  // demo, the two light scenes and one per animation mode
}

}  // namespace
}  // namespace cli
