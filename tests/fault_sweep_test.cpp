// The module under the fault sweep (fault_sweep.h): every command a host
// sends, over small scenes lit by the effect's light and by a composition's
// lights, in draft and high quality, at half resolution, and one whose
// particles never live (the render's early-out clear).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fault_sweep.h"
#include "module/effect/main_entry.h"
#include "host/core/composition/composition.h"

namespace orbulet_tests {
namespace {

using host::Depth;
using host::RenderPath;
using host::Session;

// Small, so that the thousands of runs stay quick.
constexpr A_long kLayerWidth = 24;
constexpr A_long kLayerHeight = 16;
constexpr A_long kFrameTime = 12;

// The factors keep each colour channel within 8 bits on the 24 by 16 layer: red ends at 23 * 10 =
// 230 and green at 15 * 15 = 225. Past 26 columns or 18 rows the casts would wrap (x = 26 gives
// 260, stored as 4) and the ramp would jump.
host::OwnedWorld Gradient() {
  host::OwnedWorld layer = host::OwnedWorld::Make(kLayerWidth, kLayerHeight, Depth::k8);
  for (A_long y = 0; y < kLayerHeight; ++y) {
    for (A_long x = 0; x < kLayerWidth; ++x) {
      layer.Pixel8(x, y) = {255, static_cast<A_u_char>(x * 10), static_cast<A_u_char>(y * 15), 90};
    }
  }
  return layer;
}

// One light of each kind, so that a render goes through both; shared ownership lets the prepare
// function keep the composition for as long as it may be called.
std::shared_ptr<host::Composition> SpotAndPointLights() {
  auto composition = std::make_shared<host::Composition>();
  host::CompositionLayer spot;
  spot.light_type = AEGP_LightType_SPOT;
  spot.position = {4, -10, -60};
  spot.point_of_interest = host::Vec3{12, 8, 0};
  spot.cone_angle_degrees = 70;
  composition->AddLayer(spot);
  host::CompositionLayer point;
  point.light_type = AEGP_LightType_POINT;
  point.position = {30, 20, -40};
  point.intensity_percent = 80;
  composition->AddLayer(point);
  return composition;
}

struct ShortRender {
  RenderPath path;
  Depth depth;
};

// Filled by position in Scenes(), so a new field or a change of order must be matched in each
// entry there.
struct Scene {
  const char* name;
  bool composition_lights;
  A_long quality;
  A_u_long downsample;
  double longevity_seconds;  // 0: no particles live, the output is cleared
  // The renders of the short sweep; the whole table has every path and depth.
  std::vector<ShortRender> short_renders;
};

// Rows hold pointers to these entries, so the table is a constant built once and handed out by
// reference; a copy would leave those pointers dangling.
const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> kScenes = {
      {"effect_light_high", false, PF_Quality_HI, 1, 2.0,
       {{RenderPath::kPlain, Depth::k8}, {RenderPath::kPlain, Depth::k16},
        {RenderPath::kPlain, Depth::kFloat}, {RenderPath::kSmart, Depth::k8},
        {RenderPath::kSmart, Depth::k16}, {RenderPath::kSmart, Depth::kFloat}}},
      {"composition_lights_draft", true, PF_Quality_LO, 1, 2.0,
       {{RenderPath::kSmart, Depth::k8}, {RenderPath::kPlain, Depth::kFloat}}},
      {"effect_light_draft_half", false, PF_Quality_LO, 2, 2.0,
       {{RenderPath::kSmart, Depth::k16}, {RenderPath::kPlain, Depth::k8}}},
      {"no_particles", false, PF_Quality_HI, 1, 0.0,
       {{RenderPath::kPlain, Depth::k16}, {RenderPath::kSmart, Depth::kFloat}}},
  };
  return kScenes;
}

// The sweep calls the returned function once for each run. It captures the longevity and the
// shared pointer by value, so it needs neither the scene nor this call's locals afterwards.
std::function<void(Session&)> Prepare(const Scene& scene) {
  std::shared_ptr<host::Composition> lights =
      scene.composition_lights ? SpotAndPointLights() : nullptr;
  const double longevity = scene.longevity_seconds;
  return [lights, longevity](Session& session) {
    // Must come first: ParamIndexOf searches what the module registered here and throws when the
    // name is absent. A failed ASSERT only leaves this lambda; the run that called it goes on.
    ASSERT_EQ(session.ParamsSetup().error, PF_Err_NONE);
    session.SetInputLayer(Gradient());
    // Blobs that are born quickly and large enough to cover part of the
    // small layer.
    session.params().SetValue(ParamIndexOf(session, "Birth Rate"), 4);
    session.params().SetValue(ParamIndexOf(session, "Blob Birth Size"), 0.6);
    session.params().SetValue(ParamIndexOf(session, "Blob Death Size"), 1.2);
    session.params().SetValue(ParamIndexOf(session, "Longevity (sec)"), longevity);
    if (lights) {
      session.params().SetValue(ParamIndexOf(session, "Using"), 2);  // "AE Lights"
      // The session is given a plain pointer; the captured shared pointer is what keeps the
      // composition alive during the run.
      session.SetComposition(lights.get(), 0);
    }
  };
}

host::RenderSettings SettingsOf(const Scene& scene, Depth depth, RenderPath path) {
  host::RenderSettings settings;
  settings.quality = scene.quality;
  // A fraction for each axis: a downsample of 2 becomes 1/2 both ways, 1 is full resolution.
  settings.downsample_x = settings.downsample_y = {1, scene.downsample};
  settings.depth = depth;
  settings.path = path;
  return settings;
}

struct Row {
  const Scene* scene;
  SweptCommand command;
  RenderPath path = RenderPath::kSmart;
  Depth depth = Depth::k8;
  // In the sweep every test run makes; the others join when
  // ORBULET_FAULT_SWEEP=all asks for the whole table.
  bool in_short_sweep = true;
};

// Builds both the sweep's target name and the test's name, which must be unique and may hold only
// letters, digits and underscores. The plain 16-bit render of the first scene gives
// effect_light_high_render_plain_16.
std::string NameOf(const Row& row) {
  // This overload hides the one for SweptCommand from ordinary lookup; the call finds it through
  // the namespace of its argument.
  std::string name = std::string(row.scene->name) + "_" + NameOf(row.command);
  if (row.command == SweptCommand::kRender) {
    name += row.path == RenderPath::kPlain ? "_plain_" : "_smart_";
    name += row.depth == Depth::k8 ? "8" : row.depth == Depth::k16 ? "16" : "float";
  }
  // Command names hold spaces and hyphens: "global set-up" becomes global_set_up.
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
  return name;
}

// The whole table has 39 rows: 3 commands on the first scene, then 6 renders and 3 other commands
// for each of the 4 scenes. The short sweep keeps 27 of them, leaving out 12 renders.
std::vector<Row> Rows() {
  const std::vector<Scene>& scenes = Scenes();
  std::vector<Row> rows;
  for (const SweptCommand command :
       {SweptCommand::kGlobalSetup, SweptCommand::kParamsSetup, SweptCommand::kAbout}) {
    rows.push_back({&scenes[0], command});
  }
  for (const Scene& scene : scenes) {
    for (const RenderPath path : {RenderPath::kPlain, RenderPath::kSmart}) {
      for (const Depth depth : {Depth::k8, Depth::k16, Depth::kFloat}) {
        const bool short_sweep =
            std::any_of(scene.short_renders.begin(), scene.short_renders.end(),
                        [&](const ShortRender& r) { return r.path == path && r.depth == depth; });
        rows.push_back({&scene, SweptCommand::kRender, path, depth, short_sweep});
      }
    }
    for (const SweptCommand command : {SweptCommand::kUserChangedParam,
                                       SweptCommand::kUpdateParamsUI,
                                       SweptCommand::kQueryDynamicFlags}) {
      rows.push_back({&scene, command});
    }
  }
  return rows;
}

SweepTarget TargetOf(const Row& row) {
  SweepTarget target;
  target.name = NameOf(row);
  target.entry = &MainEntry;
  target.prepare = Prepare(*row.scene);
  target.command = row.command;
  target.settings = SettingsOf(*row.scene, row.depth, row.path);
  target.time = kFrameTime;
  target.changed_param = "Using";
  return target;
}

// The rows the test program registers: the short sweep, or every row when
// ORBULET_FAULT_SWEEP=all is set as it starts.
std::vector<Row> SweptRows() {
  const char* sweep = std::getenv("ORBULET_FAULT_SWEEP");
  // The null test comes first because a std::string cannot be built from a null pointer. The match
  // is exact, so "ALL" or "1" gives the short sweep.
  const bool whole_table = sweep != nullptr && std::string(sweep) == "all";
  std::vector<Row> rows;
  for (const Row& row : Rows()) {
    if (row.in_short_sweep || whole_table) rows.push_back(row);
  }
  return rows;
}

class FaultSweepTest : public ::testing::TestWithParam<Row> {};

TEST_P(FaultSweepTest, EveryFailingHostCallIsHandled) {
  const Row& row = GetParam();
  const SweepReport report = Sweep(TargetOf(row));
  RecordProperty("host_calls", report.host_calls);
  RecordProperty("sampling_calls", report.sampling_calls);
  RecordProperty("runs", report.runs);
  // Added one by one without stopping, so a single test run names each fault found.
  for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
  if (row.command == SweptCommand::kRender && row.scene->longevity_seconds > 0) {
    EXPECT_GT(report.visible_pixels, 0) << "the scene rendered no blob";
    EXPECT_GT(report.sampling_calls, 0) << "the pixel pass sampled nothing";
  } else if (row.command == SweptCommand::kRender) {
    // The prefill has a non-zero alpha, so an output the early out failed to clear would count as
    // visible here.
    EXPECT_EQ(report.visible_pixels, 0) << "the early out drew something";
  }
  // Global set-up and about are left out, so they pass even when they offer no host call to fail;
  // for the others, zero runs would mean that nothing was tested.
  if (row.command != SweptCommand::kGlobalSetup && row.command != SweptCommand::kAbout) {
    EXPECT_GT(report.runs, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweepTest, ::testing::ValuesIn(SweptRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return NameOf(info.param);
                         });

}  // namespace
}  // namespace orbulet_tests
