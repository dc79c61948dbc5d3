// A render's memory budget is drawn up from figures the allocating code
// states (RenderMemoryOf for the session's calls, EffectWorldBytes for the
// module's own worlds). Here one real frame per case is rendered and the
// frame-sized buffers its call really took from the session's pool at once
// are compared with those figures: a call that takes a world more than
// stated would let a budget admit renders that then fail, one that takes
// fewer leaves the budget refusing renders that fit, so both must change
// together. (The call's input is a view of the layer's memory file, not a
// pool buffer.)
#include <gtest/gtest.h>

#include <string>

#include "host/render/effect_instance.h"
#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

using host::Depth;
using host::RenderPath;

struct Case {
  const char* name;
  Depth depth;
  RenderPath path;
  int downsample;  // 1, 2...
  bool high_quality;
  bool region;
  bool keep_output;  // false: as the frame loop renders, the frame takes the output
};

constexpr Case kCases[] = {
    {"8-bit smart", Depth::k8, RenderPath::kSmart, 1, true, false, false},
    {"8-bit plain", Depth::k8, RenderPath::kPlain, 1, true, false, false},
    {"16-bit smart", Depth::k16, RenderPath::kSmart, 1, false, false, false},
    {"float smart", Depth::kFloat, RenderPath::kSmart, 1, true, false, false},
    {"float plain, half size", Depth::kFloat, RenderPath::kPlain, 2, true, false, false},
    {"8-bit smart, a third, low quality", Depth::k8, RenderPath::kSmart, 3, false, false, false},
    {"16-bit smart region", Depth::k16, RenderPath::kSmart, 1, true, true, false},
    {"8-bit smart, output kept", Depth::k8, RenderPath::kSmart, 1, true, false, true},
    {"float plain, output kept", Depth::kFloat, RenderPath::kPlain, 1, false, false, true},
};

TEST(RenderMemory, StatedCallWorldsAreWhatACallHolds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh session per case: its pool's peak is this case's call alone.
    SceneSession scene("demo");
    host::RenderSettings settings = scene.scene->render;
    settings.depth = c.depth;
    settings.path = c.path;
    settings.downsample_x = {1, static_cast<A_u_long>(c.downsample)};
    settings.downsample_y = {1, static_cast<A_u_long>(c.downsample)};
    settings.quality = c.high_quality ? PF_Quality_HI : PF_Quality_LO;
    settings.keep_output = c.keep_output;
    const host::OwnedWorld& layer = scene.scene->layer;
    const A_long width = host::DownsampledSize(layer.width(), settings.downsample_x);
    const A_long height = host::DownsampledSize(layer.height(), settings.downsample_y);
    if (c.region) settings.region = PF_LRect{width / 4, height / 4, width / 2, height / 2};
    const host::FrameResult result = scene.Render(40, settings);
    ASSERT_EQ(result.error, PF_Err_NONE);

    const std::uint64_t stated =
        host::RenderMemoryOf(layer.width(), layer.height(), layer.depth(), settings).per_call +
        host::EffectWorldBytes(width, height);
    const std::uint64_t held = scene.session->peak_frame_buffer_bytes();
    if (c.region) {
      // A region's output and field are the region's: the statement is the
      // frame's, a bound.
      EXPECT_GE(stated, held);
      EXPECT_GT(held, host::OwnedWorld::BytesFor(width, height, c.depth));
    } else {
      EXPECT_EQ(stated, held);
    }
  }
}

}  // namespace
}  // namespace orbulet_tests
