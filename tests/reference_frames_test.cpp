// Example frames compared with stored renders, so that any change to what the
// module draws shows up. The module's arithmetic is fixed operation by
// operation and the same build gives the same bits, but the host's maths
// callbacks come from the platform's C library, whose last bits may differ:
// the thresholds allow a value to land one or two quantisation steps away,
// in a few pixels only.
//
// After an intended change to the picture, render the references anew with
// the command, e.g.
//   orbulet render examples/demo.json --frames 24 --out tests/references/demo_####.png
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/image_io/image_file.h"
#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

struct ReferenceCase {
  const char* scene;
  A_long frame;
  const char* file;  // in tests/references
  float step;        // one quantisation step of the scene's depth
};

class ReferenceFrames : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceFrames, MatchTheStoredRender) {
  const ReferenceCase& c = GetParam();
  const SceneSession scene(c.scene);
  const host::FrameResult result = scene.Render(c.frame, scene.scene->render);
  ASSERT_EQ(result.error, PF_Err_NONE);
  const host::OwnedWorld reference = host::ReadImageFile(
      std::filesystem::path(ORBULET_SOURCE_DIR) / "tests" / "references" / c.file);
  ASSERT_EQ(reference.width(), result.frame.width());
  ASSERT_EQ(reference.height(), result.frame.height());
  ASSERT_EQ(reference.depth(), result.frame.depth());

  long differing = 0, covered = 0;
  float worst = 0;
  for (A_long y = 0; y < reference.height(); ++y) {
    for (A_long x = 0; x < reference.width(); ++x) {
      const auto rendered = Channels(result.frame, x, y);
      const auto stored = Channels(reference, x, y);
      if (rendered[0] > 0) ++covered;
      float difference = 0;
      for (int channel = 0; channel < 4; ++channel) {
        difference = std::max(difference, std::fabs(rendered[channel] - stored[channel]));
      }
      if (difference > 0) ++differing;
      worst = std::max(worst, difference);
    }
  }
  const long pixels = static_cast<long>(reference.width()) * reference.height();
  EXPECT_GT(covered, pixels / 100) << "the reference frame shows too few blobs to tell";
  EXPECT_LE(worst, 2.0f * c.step);
  EXPECT_LE(differing, pixels / 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ReferenceFrames,
    ::testing::Values(ReferenceCase{"demo", 24, "demo_0024.png", 1.0f / 255.0f},
                      ReferenceCase{"lights_composition", 30, "lights_composition_0030.png", 1.0f / 255.0f},
                      ReferenceCase{"twirl", 40, "twirl_0040.png", 1.0f / 32768.0f},
                      ReferenceCase{"vortex", 40, "vortex_0040.exr", 1e-6f},
                      ReferenceCase{"fire", 45, "fire_0045.png", 1.0f / 255.0f},
                      ReferenceCase{"twirly", 40, "twirly_0040.png", 1.0f / 255.0f},
                      ReferenceCase{"jet_sideways", 30, "jet_sideways_0030.png", 1.0f / 255.0f},
                      // The producer is keyframed across the picture, so the
                      // jet's drift term is not zero.
                      ReferenceCase{"jet", 30, "jet_0030.png", 1.0f / 255.0f}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace orbulet_tests
