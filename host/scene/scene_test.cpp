/*
 * Tests reading scenes at two levels: JSON documents built in memory and parsed against a small
 * hand-made parameter set, and scene files on disk that refer to an image. Parsed parameters are
 * applied to a ParamStore and read back at chosen times, so the tests cover what a render would
 * see and not just the parsed form. Refusals and warnings are compared by parts of their text,
 * which makes the wording of the messages part of what is tested.
 */
#include "host/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/core/session/fixed_point.h"
#include "host/core/session/param_store.h"
#include "host/image_io/image_file.h"

namespace host {
namespace {

using nlohmann::json;

// A small parameter set with one parameter of every kind a scene sets,
// registered the way a module registers its own.
class SceneTest : public ::testing::Test {
 protected:
  // These indices must follow the order of the Append calls in the constructor, starting at 1. The
  // group's start and end take an index each, so kColor comes out right only with kGroup before
  // it.
  enum : PF_ParamIndex { kRadius = 1, kLongevity, kAnimation, kProducer, kDirection, kGroup,
                         kColor, kGroupEnd };

  SceneTest() {
    definitions_.Append(Slider("Radius X", 0, 1024, 5, 0));
    // The flag makes this the parameter on which keyframes must be refused.
    definitions_.Append(Slider("Longevity (sec)", 0, 3000, 2, PF_ParamFlag_CANNOT_TIME_VARY));
    PF_ParamDef popup = Named("Animation", PF_Param_POPUP);
    // The "(-" separator counts as one of the four choices, so "Jet" is number 4 and number 3
    // cannot be chosen.
    popup.u.pd = {1, 4, 1, "Explosive|Twirl|(-|Jet"};
    definitions_.Append(popup);
    PF_ParamDef point = Named("Producer", PF_Param_POINT);
    point.u.td.x_dephault = point.u.td.y_dephault = ToFixed(50);
    definitions_.Append(point);
    definitions_.Append(Named("Direction", PF_Param_ANGLE));
    definitions_.Append(Named("Light", PF_Param_GROUP_START));
    definitions_.Append(Named("Light Color", PF_Param_COLOR));
    definitions_.Append(Named("", PF_Param_GROUP_END));
  }

  static PF_ParamDef Named(const char* name, PF_ParamType type) {
    // The braces zero the whole definition, so fields that a caller does not set, such as flags,
    // are 0.
    PF_ParamDef def{};
    std::strncpy(def.name, name, PF_MAX_EFFECT_PARAM_NAME_LEN);
    def.param_type = type;
    return def;
  }
  static PF_ParamDef Slider(const char* name, double low, double high, double value, A_long flags) {
    PF_ParamDef def = Named(name, PF_Param_FIX_SLIDER);
    def.u.fd.valid_min = ToFixed(low);
    def.u.fd.valid_max = ToFixed(high);
    def.u.fd.value = def.u.fd.dephault = ToFixed(value);
    def.flags = flags;
    return def;
  }

  // A solid 8 x 4 layer plus `extra`.
  static json Document(json extra) {
    json document = {{"width", 8}, {"height", 4}, {"input", {{"color", "#102030"}}}};
    // Document({}) passes null, which update() would reject with an exception. The merge is
    // shallow: an "input" in `extra` replaces the solid colour entirely instead of adding keys to
    // it.
    if (extra.is_object()) {
      document.update(extra);
    }
    return document;
  }

  Scene Parse(const json& document) const { return ParseScene(document, ".", definitions_); }

  // The scene's parameters as a store holds them after ApplyScene.
  void Apply(const Scene& scene, ParamStore& store) const {
    // Reset comes first to put the parameters at their defaults; the scene's settings then
    // overwrite the ones it names, and the rest keep the default.
    store.Reset(definitions_);
    for (const ParamSetting& setting : scene.params) {
      ApplyParamSetting(store, definitions_, setting);
    }
  }

  // Only SceneError counts as a refusal; another exception escapes and fails the test. A document
  // that parses gives "(accepted)", which shows up in the failure output.
  std::string Refusal(const json& document) const {
    try {
      Parse(document);
    } catch (const SceneError& error) {
      return error.what();
    }
    return "(accepted)";
  }

  ParamDefinitions definitions_;
};

// Most values differ from the defaults and from their neighbours, so a setting that is ignored or
// stored in the wrong field shows up in the checks below.
TEST_F(SceneTest, ReadsEverySection) {
  const Scene scene = Parse(Document({
      {"description", "all sections"},
      {"fps", 24},
      {"params",
       {{"Radius X", 7.5}, {"Animation", "Jet"}, {"Producer", {3, 1}}, {"Direction", -45},
        {"Light Color", {255, 0, 128, 255}}}},
      {"render",
       {{"depth", 16}, {"quality", "draft"}, {"shutter_angle", 90}, {"downsample", {2, 4}},
        {"pixel_aspect", {2, 1}}, {"host_version", "12.10"}}},
      {"lights",
       {{{"type", "spot"}, {"position", {1, 2, -300}}, {"point_of_interest", {4, 2, 0}},
         {"intensity", 80}, {"color", "#FF8000"}, {"cone_angle", 60}, {"cone_feather", 20},
         {"active", {0.5, 2}}, {"parent", {{"scale", {200, 200, 100}}}}},
        {{"type", "ambient"}, {"intensity", 30}}}},
  }));
  // Checked first, since a warning would mean that a value was altered on the way in. The streamed
  // front() is evaluated only when the assertion fails, so it never runs on an empty list.
  ASSERT_TRUE(scene.warnings.empty()) << scene.warnings.front();
  EXPECT_EQ(scene.layer.width(), 8);
  EXPECT_EQ(scene.layer.height(), 4);
  // The last pixel of the 8 x 4 layer, so the fill must reach the far corner.
  const PF_Pixel8& pixel = scene.layer.Pixel8(7, 3);
  EXPECT_EQ(pixel.alpha, 255);
  EXPECT_EQ(pixel.red, 0x10);
  EXPECT_EQ(pixel.green, 0x20);
  EXPECT_EQ(pixel.blue, 0x30);

  EXPECT_EQ(scene.render.rate.scale, 24u);
  EXPECT_EQ(scene.render.rate.step, 1);
  EXPECT_EQ(scene.render.depth, Depth::k16);
  EXPECT_EQ(scene.render.quality, PF_Quality_LO);
  EXPECT_EQ(scene.render.shutter_angle_degrees, 90.0);
  // A scene's downsample factors are stored as denominators: [2, 4] means a half across and a
  // quarter down.
  EXPECT_EQ(scene.render.downsample_x.den, 2u);
  EXPECT_EQ(scene.render.downsample_y.den, 4u);
  EXPECT_EQ(scene.render.pixel_aspect_ratio.num, 2);
  EXPECT_EQ(scene.render.pixel_aspect_ratio.den, 1u);
  EXPECT_EQ(scene.render.version.major, 12);
  EXPECT_EQ(scene.render.version.minor, 10);  // "12.10" is not 12.1

  ParamStore store;
  Apply(scene, store);
  // The arguments after the index are the time in seconds and the layer's width and height.
  EXPECT_EQ(store.ValueAt(kRadius, 0, 8, 4).x, 7.5);
  EXPECT_EQ(store.ValueAt(kAnimation, 0, 8, 4).x, 4);  // "Jet", past the separator
  EXPECT_EQ(store.ValueAt(kProducer, 0, 8, 4).x, 3);
  EXPECT_EQ(store.ValueAt(kProducer, 0, 8, 4).y, 1);
  EXPECT_EQ(store.ValueAt(kDirection, 0, 8, 4).x, -45);
  // The four channels were given as alpha, red, green, blue, so green is the third number, 128,
  // scaled to the range 0 to 1.
  EXPECT_FLOAT_EQ(store.ValueAt(kColor, 0, 8, 4).color.green, 128 / 255.0f);
  EXPECT_EQ(store.ValueAt(kLongevity, 0, 8, 4).x, 2);  // left out: its default

  ASSERT_EQ(scene.composition.NumLayers(), 3);  // the effect's layer and two lights
  const CompositionLayer& spot = *scene.composition.Layer(1);
  EXPECT_EQ(spot.light_type, AEGP_LightType_SPOT);
  EXPECT_EQ(spot.position[2], -300);
  ASSERT_TRUE(spot.point_of_interest.has_value());
  EXPECT_EQ((*spot.point_of_interest)[0], 4);
  EXPECT_EQ(spot.intensity_percent, 80);
  // "#FF8000" splits into FF, 80 and 00, which is 255, 128 and 0 out of 255.
  EXPECT_EQ(spot.color.red, 1.0);
  EXPECT_DOUBLE_EQ(spot.color.green, 128 / 255.0);
  EXPECT_EQ(spot.color.blue, 0.0);
  EXPECT_EQ(spot.cone_angle_degrees, 60);
  EXPECT_EQ(spot.cone_feather_percent, 20);
  EXPECT_EQ(spot.active_start_seconds, 0.5);
  EXPECT_EQ(spot.active_end_seconds, 2);
  EXPECT_EQ(spot.parent_scale_percent[0], 200);
  EXPECT_EQ(scene.composition.Layer(2)->light_type, AEGP_LightType_AMBIENT);
}

TEST_F(SceneTest, PopupsTakeEntryTextOrNumber) {
  const struct {
    json value;
    double choice;
  } cases[] = {{"Explosive", 1}, {"Twirl", 2}, {4, 4}, {1, 1}};
  // Text and number must lead to the same stored choice, a number counted from 1 with the
  // separator included. That is why 4 is valid in a list with only three selectable entries.
  for (const auto& c : cases) {
    ParamStore store;
    Apply(Parse(Document({{"params", {{"Animation", c.value}}}})), store);
    EXPECT_EQ(store.ValueAt(kAnimation, 0, 8, 4).x, c.choice) << c.value;
  }
}

TEST_F(SceneTest, FrameRatesAreWholeNumbersOrRatios) {
  const struct {
    json fps;
    A_u_long scale;
    A_long step;
  } cases[] = {{nullptr, 30, 1}, {25, 25, 1}, {"60", 60, 1}, {"30000/1001", 30000, 1001},
               {"24000/1001", 24000, 1001}};
  for (const auto& c : cases) {
    // A null in the table stands for a scene without "fps", which must run at 30 frames per
    // second.
    const json document = c.fps.is_null() ? Document({}) : Document({{"fps", c.fps}});
    const Scene scene = Parse(document);
    EXPECT_EQ(scene.render.rate.scale, c.scale) << c.fps;
    EXPECT_EQ(scene.render.rate.step, c.step) << c.fps;
  }
  // A fractional number such as 29.97 is refused, since an exact rate can be written as a ratio
  // like "30000/1001". The others are zero, a negative rate, a zero divisor, text that is no
  // number, and an array where the text "30/1" would be expected.
  for (const json& fps : {json(29.97), json(0), json(-5), json("30/0"), json("thirty"),
                          json({30, 1})}) {
    EXPECT_NE(Refusal(Document({{"fps", fps}})).find("fps:"), std::string::npos) << fps;
  }
}

TEST_F(SceneTest, KeyframesInterpolateAndMayComeInAnyOrder) {
  ParamStore store;
  Apply(Parse(Document({{"params",
                         {{"Radius X", {{2, 30}, {0, 10}}},
                          {"Producer", {{0, {0, 0}}, {1, {4, 2}}}},
                          {"Animation", {{0, "Explosive"}, {1, "Jet"}}}}}})),
        store);
  // The keys were given as 30 at 2 s and then 10 at 0 s, so the store must see them in time order.
  // At 1 s, halfway, the value is 10 + (30 - 10) / 2 = 20, and after the last key it stays at 30.
  EXPECT_EQ(store.ValueAt(kRadius, 0, 8, 4).x, 10);
  EXPECT_EQ(store.ValueAt(kRadius, 1, 8, 4).x, 20);
  EXPECT_EQ(store.ValueAt(kRadius, 5, 8, 4).x, 30);
  // Both coordinates interpolate: halfway from (0, 0) to (4, 2) is (2, 1).
  EXPECT_EQ(store.ValueAt(kProducer, 0.5, 8, 4).x, 2);
  EXPECT_EQ(store.ValueAt(kProducer, 0.5, 8, 4).y, 1);
  EXPECT_EQ(store.ValueAt(kAnimation, 0.5, 8, 4).x, 1);  // popups hold until the next key
  EXPECT_EQ(store.ValueAt(kAnimation, 1, 8, 4).x, 4);
}

TEST_F(SceneTest, OutOfRangeValuesAreClampedWithAWarning) {
  const Scene scene = Parse(Document({
      {"params", {{"Radius X", {{0, -3}, {1, 2000}}}, {"Light Color", {300, 0, 0, 0}}}},
      {"render", {{"shutter_angle", 1000}}},
      {"lights", {{{"type", "spot"}, {"cone_angle", 270}, {"cone_feather", -5}}}},
  }));
  const auto warned = [&](const std::string& text) {
    for (const std::string& warning : scene.warnings) {
      if (warning.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // Two for the radius keyframes and one each for the colour, the shutter angle, the cone angle
  // and the feather. The exact count catches extra warnings, which the text searches below would
  // miss.
  EXPECT_EQ(scene.warnings.size(), 6u);
  EXPECT_TRUE(warned("params.\"Radius X\"[0][1]: -3 lies outside the valid range 0 to 1024; clamped to 0"));
  EXPECT_TRUE(warned("params.\"Radius X\"[1][1]: 2000 lies outside the valid range 0 to 1024; clamped to 1024"));
  EXPECT_TRUE(warned("params.\"Light Color\": a channel lies outside 0 to 255"));
  EXPECT_TRUE(warned("render.shutter_angle: 1000 lies outside 0 to 720"));
  EXPECT_TRUE(warned("lights[0].cone_angle: 270 lies outside 0 to 180"));
  EXPECT_TRUE(warned("lights[0].cone_feather: -5 lies outside 0 to 100"));
  // A warning alone does not prove the clamp, so the values are read back too. The radius keys
  // become 0 and 1024, and the alpha of 300 becomes 255, which the store gives as 1.0.
  ParamStore store;
  Apply(scene, store);
  EXPECT_EQ(store.ValueAt(kRadius, 0, 8, 4).x, 0);
  EXPECT_EQ(store.ValueAt(kRadius, 1, 8, 4).x, 1024);
  EXPECT_EQ(store.ValueAt(kColor, 0, 8, 4).color.alpha, 1.0f);
  EXPECT_EQ(scene.render.shutter_angle_degrees, 720);
  EXPECT_EQ(scene.composition.Layer(1)->cone_angle_degrees, 180);
  EXPECT_EQ(scene.composition.Layer(1)->cone_feather_percent, 0);
}

TEST_F(SceneTest, RefusesWithTheKeyAndTheChoices) {
  // Two cases bypass Document(): the one without a width, because Document() always supplies one,
  // and the array, because Document() ignores anything but an object. The image sequence cases
  // name files that do not exist yet expect a message about another key, so those keys have to be
  // checked before the image is opened. The popup cases cover the separator by text and by number,
  // and a number past the end.
  const struct {
    json document;
    const char* message;  // a part of the refusal
  } cases[] = {
      {Document({{"params", {{"Radius", 5}}}}),
       "params.Radius: no such parameter (did you mean \"Radius X\"?); the parameters are "
       "\"Radius X\", \"Longevity (sec)\""},
      {Document({{"params", {{"Light", 1}}}}), "params.Light: no such parameter"},
      {Document({{"params", {{"Radius X", "big"}}}}),
       "params.\"Radius X\": expected a number, got a string"},
      {Document({{"params", {{"Animation", "Spiral"}}}}),
       "params.Animation: \"Spiral\" is not an entry; the entries are 1 \"Explosive\", 2 "
       "\"Twirl\", 4 \"Jet\""},
      {Document({{"params", {{"Animation", "(-"}}}}), "\"(-\" is not an entry"},
      {Document({{"params", {{"Animation", 3}}}}), "params.Animation: 3 is not an entry"},
      {Document({{"params", {{"Animation", 9}}}}), "params.Animation: 9 is not an entry"},
      {Document({{"params", {{"Producer", {1, 2, 3}}}}}),
       "params.Producer: expected a point [x, y] in layer pixels"},
      {Document({{"params", {{"Light Color", "#12345"}}}}),
       "params.\"Light Color\": expected a colour \"#RRGGBB\""},
      {Document({{"params", {{"Longevity (sec)", {{0, 1}, {1, 2}}}}}}),
       "params.\"Longevity (sec)\": this parameter cannot be keyframed"},
      {Document({{"params", {{"Radius X", {{0, 1}, {1}}}}}}),
       "params.\"Radius X\"[1]: expected a keyframe [seconds, value]"},
      {Document({{"params", {1, 2}}}), "params: expected an object, got an array"},
      {Document({{"sizes", 3}}), "unknown key \"sizes\"; the keys are \"description\""},
      {Document({{"render", {{"depth", 24}}}}), "render.depth: expected 8, 16 or 32, got 24"},
      {Document({{"render", {{"quality", "best"}}}}),
       "render.quality: \"best\" is not a quality; the qualities are \"high\", \"draft\""},
      {Document({{"render", {{"downsample", {0, 1}}}}}), "render.downsample[0]: expected a factor"},
      {Document({{"render", {{"host_version", 13.28}}}}),
       "render.host_version: expected a version string"},
      {Document({{"render", {{"shutter", 180}}}}), "render: unknown key \"shutter\""},
      {Document({{"lights", {{{"type", "laser"}}}}}),
       "lights[0].type: \"laser\" is not a light type; the types are \"parallel\", \"spot\", "
       "\"point\", \"ambient\""},
      {Document({{"lights", {{{"position", {0, 0, 0}}}}}}), "lights[0]: a light needs a \"type\""},
      {Document({{"lights", {{{"type", "spot"}, {"orientation", {0, 0, 0}},
                              {"point_of_interest", {0, 0, 0}}}}}}),
       "lights[0]: give either \"point_of_interest\" or \"orientation\""},
      {Document({{"lights", {{{"type", "point"}, {"colour", "#FFFFFF"}}}}}),
       "lights[0]: unknown key \"colour\" (did you mean \"color\"?); the keys are"},
      {Document({{"lights", {{{"type", "point"}, {"active", {2, 1}}}}}}),
       "lights[0].active: the end comes before the start"},
      {json{{"input", {{"color", "#FFFFFF"}}}}, "width: required unless the input is an image"},
      {Document({{"width", 0}}), "width: expected a whole number of pixels"},
      {Document({{"input", {{"colour", "#FFFFFF"}}}}), "input: unknown key \"colour\""},
      {Document({{"input", "no_such_image.png"}}), "input: cannot read image"},
      {Document({{"input", {{"file", "in.####.png"}, {"outside", "loop"}}}}),
       "input.outside: \"loop\" is not a choice; outside the input a frame can \"refuse\""},
      {Document({{"input", {{"file", "in.####.png"}, {"first_frame", -1}}}}),
       "input.first_frame: expected the whole scene frame (0 or more)"},
      {Document({{"input", {{"file", "in.####.png"}, {"start", 3}}}}),
       "input: unknown key \"start\"; the keys are \"file\", \"first_frame\", \"outside\""},
      {json::array(), "a scene is a JSON object"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Refusal(c.document).find(c.message), std::string::npos)
        << "expected: " << c.message << "\n     got: " << Refusal(c.document);
  }
}

// Adds a directory on disk with a 6 x 3 image in a subfolder, so that a relative path can be
// resolved from a scene file. The directory's name includes the running test's name, which keeps
// the tests of this fixture out of each other's files.
class SceneFileTest : public SceneTest {
 protected:
  SceneFileTest()
      : dir_(std::filesystem::temp_directory_path() /
             (std::string("orbulet_scene_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir_ / "images");
    OwnedWorld image = OwnedWorld::Make(6, 3, Depth::k8);
    // One marked pixel in the far corner lets a test recognise this image and notice a flipped or
    // shifted one.
    image.Pixel8(5, 2) = {255, 1, 2, 3};
    WriteFrameFile(dir_ / "images" / "in.png", image);
  }

  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is returned for loading. An existing file of that name is overwritten,
    // as the loop over broken scenes needs.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }

  std::filesystem::path dir_;
};

TEST_F(SceneFileTest, ImagePathsStartFromTheSceneFile) {
  // The path in the scene is relative to the scene file's directory, not to the working directory.
  // With no width or height given, the layer takes the image's size.
  const Scene scene = LoadScene(Write("scene.json", R"({"input": "images/in.png"})"), definitions_);
  EXPECT_EQ(scene.layer.width(), 6);
  EXPECT_EQ(scene.layer.height(), 3);
  EXPECT_EQ(scene.layer.Pixel8(5, 2).blue, 3);

  const std::filesystem::path mismatch =
      Write("mismatch.json", R"({"input": "images/in.png", "width": 7})");
  // The inner handler checks the message and rethrows, so a single load proves both the text and
  // the exception's type. If nothing were thrown, the message check would be skipped, but
  // EXPECT_THROW would fail.
  EXPECT_THROW(
      {
        try {
          LoadScene(mismatch, definitions_);
        } catch (const SceneError& error) {
          EXPECT_NE(std::string(error.what()).find("width: 7 does not match the input image's 6"),
                    std::string::npos)
              << error.what();
          throw;
        }
      },
      SceneError);
}

TEST_F(SceneFileTest, MalformedFilesNameTheFile) {
  // An object cut short, an empty file, and a complete object followed by extra text.
  for (const char* text : {"{\"width\": 8,", "", "{\"width\": 8} trailing"}) {
    const std::filesystem::path file = Write("broken.json", text);
    try {
      LoadScene(file, definitions_);
      // Reached only if loading did not throw, so an accepted broken file cannot pass unnoticed.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const SceneError& error) {
      // rfind from position 0 compares only at the start, so the message must open with the file's
      // path, followed by the reason.
      EXPECT_EQ(std::string(error.what()).rfind(file.string() + ": not valid JSON", 0), 0u)
          << error.what();
    }
  }
  // A file that is absent must give the same error type as a malformed one, so callers need to
  // catch only SceneError.
  EXPECT_THROW(LoadScene(dir_ / "absent.json", definitions_), SceneError);
}

}  // namespace
}  // namespace host
