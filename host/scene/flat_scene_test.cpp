// The flat form written here and read by the host-core-only reader must give
// the module exactly the scene the JSON file gives it.
#include "host/scene/flat_scene_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "module/effect/main_entry.h"
#include "host/core/session/session.h"
#include "host/flat_scene/flat_scene.h"
#include "host/testing/scratch_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives a test its scratch folder and a session whose parameter definitions scenes are parsed
// against. The tests write flat files into dir_, with WriteFlatScene or by hand, and read them
// back from there.
class FlatSceneTest : public ::testing::Test {
 protected:
  FlatSceneTest()
      : dir_(host::testing::ScratchDir()) {
    // Parse needs the definitions this call sets up. It is an EXPECT because the ASSERT macros
    // return from the function and cannot be used in a constructor.
    EXPECT_EQ(setup_.ParamsSetup().error, PF_Err_NONE);
  }
  ~FlatSceneTest() override { fs::remove_all(dir_); }

  Scene Parse(const json& document) {
    // The examples folder is the base for relative file names in a document; the scenes in these
    // tests name no files.
    return ParseScene(document, fs::path(ORBULET_SOURCE_DIR) / "examples", setup_.params().definitions());
  }

  void WriteText(const std::string& name, const std::string& text) const {
    // A test may write text before WriteFlatScene has made the folder. An existing file of the
    // same name is replaced, which lets the refusal cases reuse one name.
    fs::create_directories(dir_);
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Returns the reader's message, or a marker that matches none of the expected ones. Other
  // exception types are not caught, so they fail the test instead of passing for a refusal.
  std::string Refusal(const std::string& name) const {
    try {
      flat_scene::ReadFlatScene(dir_ / name);
    } catch (const flat_scene::FlatSceneError& error) {
      return error.what();
    }
    return "(accepted)";
  }

  Session setup_{&MainEntry};
  fs::path dir_;
};

// Keyframes, a colour, odd frame rate and shutter, draft quality, a 16-bit
// solid layer, and lights of every field, some with values that have no
// short decimal form.
const json kRichScene = {
    {"width", 96},
    {"height", 64},
    {"input", {{"color", "#406080"}}},
    {"fps", "30000/1001"},
    {"params",
     {{"Producer", {{0, {20, 50}}, {1.0 / 3.0, {70.1, 12}}}},
      {"Birth Rate", 3},
      {"Velocity", {{0, 1.5}, {0.7, 4.25}}},
      {"Longevity (sec)", 1.5},
      {"Animation", "Twirl"},
      {"Using", "AE Lights"},
      {"Diffuse", 0.1 + 0.2}}},
    {"render", {{"depth", 16}, {"quality", "draft"}, {"shutter_angle", 97.3}, {"host_version", "13.5"}}},
    {"lights",
     {{{"type", "spot"}, {"position", {10.1, -8, -300}}, {"point_of_interest", {48, 32, 0}},
       {"intensity", 130}, {"color", "#FFD9A0"}, {"cone_angle", 70}, {"cone_feather", 33.3},
       {"active", {0.1, 4}}, {"parent", {{"scale", {150, 50, 100}}}}},
      {{"type", "point"}, {"position", {80, 60, -100}}, {"orientation", {10, 20, 1.0 / 7.0}}},
      {{"type", "ambient"}, {"intensity", 25}}}},
};

// Renders the scene by both routes, from the parsed JSON and from the flat files written out of
// it, and compares the frames bit by bit.
TEST_F(FlatSceneTest, TheModuleRendersTheSameFrameFromEitherForm) {
  const Scene scene = Parse(kRichScene);
  WriteFlatScene(scene, {12, 20}, dir_, "rich");
  const flat_scene::FlatScene flat = flat_scene::ReadFlatScene(dir_ / "rich.flat");
  EXPECT_EQ(flat.frames, (std::vector<A_long>{12, 20}));
  const Composition composition = flat_scene::MakeComposition(flat);

  // Each route has a session of its own, so nothing kept from one render can hide a value missing
  // from the other. The composition is handed over by address; being declared before the sessions,
  // it outlives them.
  Session from_json(&MainEntry), from_flat(&MainEntry);
  ASSERT_EQ(from_json.ParamsSetup().error, PF_Err_NONE);
  ASSERT_EQ(from_flat.ParamsSetup().error, PF_Err_NONE);
  ApplyScene(scene, from_json);
  flat_scene::ApplyParams(flat, from_flat.params());
  from_flat.SetInputLayer(flat.layer.Clone());
  from_flat.SetComposition(&composition, 0);

  for (const A_long frame : flat.frames) {
    const FrameResult a = from_json.RenderFrame(TimeOfFrame(frame, scene.render.rate), scene.render);
    // Each side uses its own rate and settings, so a rate or shutter lost in the flat form shows
    // up as differing pixels.
    const FrameResult b = from_flat.RenderFrame(TimeOfFrame(frame, flat.render.rate), flat.render);
    ASSERT_EQ(a.error, PF_Err_NONE);
    ASSERT_EQ(b.error, PF_Err_NONE);
    // Asserted before the Pixel16 reads below, which need a 16-bit frame.
    ASSERT_EQ(b.frame.depth(), Depth::k16);
    ASSERT_EQ(a.frame.width(), b.frame.width());
    long differing = 0, covered = 0;
    for (A_long y = 0; y < a.frame.height(); ++y) {
      for (A_long x = 0; x < a.frame.width(); ++x) {
        const PF_Pixel16& p = a.frame.Pixel16(x, y);
        const PF_Pixel16& q = b.frame.Pixel16(x, y);
        if (std::memcmp(&p, &q, sizeof p) != 0) ++differing;
        if (p.alpha > 0) ++covered;
      }
    }
    EXPECT_EQ(differing, 0) << "frame " << frame;
    // Two empty frames would also be equal, so the comparison counts as evidence when more than 50
    // pixels have some alpha.
    EXPECT_GT(covered, 50) << "frame " << frame << " shows too few blobs to tell";
  }
}

// Compares the values themselves, so a field that was lost or rounded is found even where it would
// not change the picture. The scene holds 0.1 + 0.2, for instance, which must come back as
// 0.30000000000000004 and not as 0.3.
TEST_F(FlatSceneTest, EveryValueReadsBackToTheSameBits) {
  const Scene scene = Parse(kRichScene);
  WriteFlatScene(scene, {0}, dir_, "rich");
  const flat_scene::FlatScene flat = flat_scene::ReadFlatScene(dir_ / "rich.flat");

  const RenderSettings& r = scene.render;
  const RenderSettings& f = flat.render;
  EXPECT_EQ(f.rate.scale, r.rate.scale);
  EXPECT_EQ(f.rate.step, r.rate.step);
  EXPECT_EQ(f.depth, r.depth);
  EXPECT_EQ(f.quality, r.quality);
  // Exact equality on purpose: 97.3 has to return as the same double, not a near one.
  EXPECT_EQ(f.shutter_angle_degrees, r.shutter_angle_degrees);
  EXPECT_EQ(f.version.minor, r.version.minor);
  // The last pixel of the 96 x 64 layer, which a shifted or shortened row would change.
  EXPECT_EQ(flat.layer.Pixel16(95, 63).blue, scene.layer.Pixel16(95, 63).blue);

  // An ASSERT, since the loop uses one index for both lists; the same holds for the keys and the
  // layers below.
  ASSERT_EQ(flat.params.size(), scene.params.size());
  for (std::size_t i = 0; i < flat.params.size(); ++i) {
    EXPECT_EQ(flat.params[i].index, scene.params[i].index);
    EXPECT_EQ(flat.params[i].keyframed, scene.params[i].keyframed);
    ASSERT_EQ(flat.params[i].keys.size(), scene.params[i].keys.size());
    for (std::size_t k = 0; k < flat.params[i].keys.size(); ++k) {
      const Keyframe& a = scene.params[i].keys[k];
      const Keyframe& b = flat.params[i].keys[k];
      // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
      EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof a.value), 0) << scene.params[i].key;
      EXPECT_EQ(a.seconds, b.seconds) << scene.params[i].key;
    }
  }

  const Composition composition = flat_scene::MakeComposition(flat);
  ASSERT_EQ(composition.NumLayers(), scene.composition.NumLayers());
  // Starts at 1 because index 0 is the effect's own layer, which the flat file does not carry.
  for (A_long i = 1; i < composition.NumLayers(); ++i) {
    const CompositionLayer& a = *scene.composition.Layer(i);
    const CompositionLayer& b = *composition.Layer(i);
    EXPECT_EQ(a.light_type, b.light_type);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.point_of_interest, b.point_of_interest);
    EXPECT_EQ(a.orientation_degrees, b.orientation_degrees);
    EXPECT_EQ(a.intensity_percent, b.intensity_percent);
    EXPECT_EQ(std::memcmp(&a.color, &b.color, sizeof a.color), 0);
    EXPECT_EQ(a.cone_angle_degrees, b.cone_angle_degrees);
    EXPECT_EQ(a.cone_feather_percent, b.cone_feather_percent);
    EXPECT_EQ(a.active_start_seconds, b.active_start_seconds);
    EXPECT_EQ(a.active_end_seconds, b.active_end_seconds);
    EXPECT_EQ(a.parent_scale_percent, b.parent_scale_percent);
  }
}

TEST_F(FlatSceneTest, RefusesWhatItCannotReadNamingFileAndLine) {
  // Leaves a valid small.layer in the folder for the broken scene files below to point at: 4 x 2
  // pixels of 4 bytes, 32 bytes.
  WriteFlatScene(Parse({{"width", 4}, {"height", 2}}), {3}, dir_, "small");
  std::ifstream in(dir_ / "small.flat");
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string head = "flat-scene 1\nlayer 4 2 8 small.layer\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"flat-scene 2\n", ":1: format version 2"},
      {"layer 4 2 8 small.layer\nframe 1\n", "not a flat scene"},
      {head + "frame 1\ncolour 3\n", ":4: unknown record 'colour'"},
      {head + "frame one\n", ":3: 'one' is not a number"},
      {head + "rate 30\nframe 1\n", ":3: expected 2 values after 'rate'"},
      {head + "param 5 constant 1\nframe 1\n", ":4: expected a 'key' line"},
      {head + "param 5 keyframes 2\nkey 0 1 0 0 0 0 0\n", ":3: the file ends before the parameter's keys"},
      {head, "no 'frame' line"},
      {"flat-scene 1\nlayer 3 2 8 small.layer\nframe 1\n", "longer than its size says"},
      {"flat-scene 1\nlayer 4 3 8 small.layer\nframe 1\n", "shorter than its size says"},
      {"flat-scene 1\nlayer 4 2 12 small.layer\nframe 1\n", "depth 12: expected 8, 16 or 32"},
  };
  // The written file has to be accepted first, otherwise the refusals below could come from
  // something other than the fault each case puts in.
  EXPECT_EQ(Refusal("small.flat"), "(accepted)") << good;
  for (const auto& c : cases) {
    WriteText("bad.flat", c.text);
    // Looks for a part of the message, as the full text also names the file in the scratch folder.
    EXPECT_NE(Refusal("bad.flat").find(c.message), std::string::npos)
        << "expected: " << c.message << "\n     got: " << Refusal("bad.flat");
  }
}

}  // namespace
}  // namespace host
