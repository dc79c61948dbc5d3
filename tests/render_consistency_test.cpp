// Properties of whole frames that hold across the host's ways of asking for
// them: the three pixel depths, the plain and the smart render path, a region
// of interest, and several frames rendered at once.
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

using host::Depth;
using host::RenderPath;

constexpr A_long kFrame = 24;

// Pixels that some blob covers; a frame without any would make the
// comparisons below vacuous.
long CoveredPixels(const host::OwnedWorld& world) {
  long covered = 0;
  for (A_long y = 0; y < world.height(); ++y)
    for (A_long x = 0; x < world.width(); ++x)
      if (world.ReadAsFloat(x, y).alpha > 0) ++covered;
  return covered;
}

class DepthAgreement : public ::testing::TestWithParam<const char*> {};

// The field and the particles are the same at every depth; only sampling and
// the final conversions quantise. 8 bits may differ from float by the
// rounding of the sampled colour plus the truncation of the colour and, at
// the rim, the second truncation of the alpha: 2/255 in all. 16 bits
// likewise by 2/32768, plus the 8-bit input's conversion to 16 bits.
TEST_P(DepthAgreement, IntegerDepthsMatchFloatWithinQuantisation) {
  const SceneSession scene(GetParam());
  host::RenderSettings settings = scene.scene->render;
  settings.path = RenderPath::kSmart;

  settings.depth = Depth::kFloat;
  const host::FrameResult f = scene.Render(kFrame, settings);
  settings.depth = Depth::k16;
  const host::FrameResult s = scene.Render(kFrame, settings);
  settings.depth = Depth::k8;
  const host::FrameResult e = scene.Render(kFrame, settings);
  ASSERT_EQ(f.error, PF_Err_NONE);
  ASSERT_EQ(s.error, PF_Err_NONE);
  ASSERT_EQ(e.error, PF_Err_NONE);
  ASSERT_GT(CoveredPixels(f.frame), f.frame.width() * f.frame.height() / 100);

  long compared = 0;
  float worst8 = 0, worst16 = 0;
  for (A_long y = 0; y < f.frame.height(); ++y) {
    for (A_long x = 0; x < f.frame.width(); ++x) {
      const auto cf = Channels(f.frame, x, y);
      if (std::any_of(cf.begin(), cf.end(), [](float c) { return c < 0.0f || c > 1.0f; })) continue;
      const auto c8 = Channels(e.frame, x, y);
      const auto c16 = Channels(s.frame, x, y);
      for (int c = 0; c < 4; ++c) {
        worst8 = std::max(worst8, std::fabs(c8[c] - cf[c]));
        worst16 = std::max(worst16, std::fabs(c16[c] - cf[c]));
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
  EXPECT_LE(worst8, 2.0f / 255.0f + 1e-6f);
  EXPECT_LE(worst16, 3.0f / 32768.0f + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Examples, DepthAgreement,
                         ::testing::Values("demo", "fire", "lights_effect", "lights_composition"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct PathCase {
  const char* scene;
  A_long downsample;
  Depth depth;
};

class PathAgreement : public ::testing::TestWithParam<PathCase> {};

// Without a region of interest the smart path's output world is the whole
// layer at the layer's origin, so every value the module computes is the
// same as on the plain path.
TEST_P(PathAgreement, SmartAndPlainRendersAreIdentical) {
  const PathCase& c = GetParam();
  const SceneSession scene(c.scene);
  host::RenderSettings settings = scene.scene->render;
  settings.depth = c.depth;
  settings.downsample_x = settings.downsample_y = PF_RationalScale{1, static_cast<A_u_long>(c.downsample)};

  settings.path = RenderPath::kPlain;
  const host::FrameResult plain = scene.Render(kFrame, settings);
  settings.path = RenderPath::kSmart;
  const host::FrameResult smart = scene.Render(kFrame, settings);
  ASSERT_EQ(plain.error, PF_Err_NONE);
  ASSERT_EQ(smart.error, PF_Err_NONE);
  ASSERT_GT(CoveredPixels(plain.frame), 0);
  EXPECT_EQ(DifferingPixels(plain.frame, smart.frame), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PathAgreement,
    ::testing::Values(PathCase{"demo", 1, Depth::k8}, PathCase{"demo", 2, Depth::k16},
                      PathCase{"twirl", 1, Depth::kFloat}, PathCase{"jet", 2, Depth::k8},
                      PathCase{"vortex", 1, Depth::k16}, PathCase{"lights_composition", 1, Depth::k8}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
      const char* depth = info.param.depth == Depth::k8 ? "8" : info.param.depth == Depth::k16 ? "16" : "float";
      return std::string(info.param.scene) + "_downsample" + std::to_string(info.param.downsample) + "_depth" + depth;
    });

// A region of interest moves the output world's origin, and the particles,
// lights and sample positions follow it, so the region shows the whole
// frame's pixels. Only the region's first row and column differ: there the
// buffer has no field neighbour above or to the left, and the surface normal
// uses the pixel's own value, as at any buffer edge, so they are not compared.
TEST(RegionOfInterest, RendersTheSamePixelsAsTheWholeFrame) {
  const SceneSession scene("demo");
  host::RenderSettings settings = scene.scene->render;
  settings.depth = Depth::k8;
  settings.path = RenderPath::kPlain;
  const host::FrameResult whole = scene.Render(kFrame, settings);
  settings.path = RenderPath::kSmart;
  settings.region = PF_LRect{120, 40, 360, 230};
  const host::FrameResult part = scene.Render(kFrame, settings);
  ASSERT_EQ(whole.error, PF_Err_NONE);
  ASSERT_EQ(part.error, PF_Err_NONE);
  ASSERT_EQ(part.output.width(), 240);
  ASSERT_EQ(part.output.height(), 190);
  ASSERT_GT(CoveredPixels(part.output), 0);

  long differing = 0;
  for (A_long y = 1; y < part.output.height(); ++y) {
    for (A_long x = 1; x < part.output.width(); ++x) {
      if (Channels(part.output, x, y) != Channels(whole.frame, x + 120, y + 40)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Several frames at once on one session and module, in a shuffled order, give
// exactly the frames rendered one by one: nothing is shared between calls and
// no frame depends on the one rendered before it.
TEST(ConcurrentRenders, MatchFramesRenderedOneByOne) {
  const SceneSession scene("demo");
  host::RenderSettings settings = scene.scene->render;
  settings.depth = Depth::k8;
  constexpr A_long kFirst = 8, kCount = 8;

  std::vector<host::FrameResult> serial;
  for (A_long i = 0; i < kCount; ++i) serial.push_back(scene.Render(kFirst + i, settings));

  std::vector<A_long> order(kCount);
  for (A_long i = 0; i < kCount; ++i) order[i] = kCount - 1 - i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<host::FrameResult> parallel(kCount);
  std::vector<std::thread> threads;
  for (A_long i : order)
    threads.emplace_back([&, i] { parallel[i] = scene.Render(kFirst + i, settings); });
  for (std::thread& t : threads) t.join();

  for (A_long i = 0; i < kCount; ++i) {
    ASSERT_EQ(serial[i].error, PF_Err_NONE);
    ASSERT_EQ(parallel[i].error, PF_Err_NONE);
    EXPECT_EQ(DifferingPixels(serial[i].frame, parallel[i].frame), 0) << "frame " << kFirst + i;
  }
  EXPECT_GT(CoveredPixels(serial.back().frame), 0);
}


// A session's frames reuse the buffers of the frames before them, which still
// hold those frames' pixels: whatever the path, region or depth, each frame
// must equal the same frame rendered by a fresh session.
TEST(ReusedBuffers, GiveTheFramesOfAFreshSession) {
  const SceneSession scene("demo");
  struct Step {
    A_long frame;
    RenderPath path;
    std::optional<PF_LRect> region;
  };
  const Step steps[] = {
      {45, RenderPath::kSmart, std::nullopt},
      {20, RenderPath::kSmart, PF_LRect{100, 30, 300, 200}},  // old pixels around the part
      {30, RenderPath::kPlain, std::nullopt},
      {60, RenderPath::kSmart, PF_LRect{0, 0, 480, 90}},
  };
  for (const Depth depth : {Depth::k8, Depth::kFloat}) {
    for (const Step& step : steps) {
      host::RenderSettings settings = scene.scene->render;
      settings.depth = depth;
      settings.path = step.path;
      settings.region = step.region;
      const host::FrameResult reused = scene.Render(step.frame, settings);
      const host::FrameResult fresh = SceneSession("demo").Render(step.frame, settings);
      ASSERT_EQ(reused.error, PF_Err_NONE);
      ASSERT_EQ(fresh.error, PF_Err_NONE);
      EXPECT_EQ(DifferingPixels(reused.frame, fresh.frame), 0) << "frame " << step.frame;
      EXPECT_EQ(DifferingPixels(reused.output, fresh.output), 0) << "frame " << step.frame;
      EXPECT_GT(CoveredPixels(reused.frame), 0);
    }
  }
}

}  // namespace
}  // namespace orbulet_tests
