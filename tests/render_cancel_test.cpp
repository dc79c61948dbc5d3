// A host interrupts a frame through the module's progress calls: answering
// "cancel" stops the render there, and a listener that never cancels leaves
// every pixel as it was.
#include <gtest/gtest.h>

#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

std::size_t ProgressCalls(const host::CallRecords& log) {
  return host::CountOf(log, host::CallKind::kProgress);
}

TEST(RenderCancel, ProgressAnswerStopsTheFrameAtThatCall) {
  const SceneSession demo("demo");
  for (const host::RenderPath path : {host::RenderPath::kSmart, host::RenderPath::kPlain}) {
    host::RenderSettings settings = demo.scene->render;
    settings.path = path;
    int calls = 0;
    settings.on_progress = [&calls](A_long, A_long) {
      return ++calls == 3 ? PF_Interrupt_CANCEL : PF_Err_NONE;
    };
    const host::FrameResult result = demo.Render(45, settings);
    EXPECT_EQ(result.error, PF_Interrupt_CANCEL);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ProgressCalls(result.log), 3u);
    EXPECT_EQ(result.leaked_worlds, 0);
  }
}

TEST(RenderCancel, ListenerThatNeverCancelsSeesEveryCallAndChangesNoPixel) {
  const SceneSession demo("demo");
  const host::FrameResult plain = demo.Render(45, demo.scene->render);
  host::RenderSettings settings = demo.scene->render;
  std::size_t seen = 0;
  settings.on_progress = [&seen](A_long current, A_long total) {
    EXPECT_LE(current, total);
    ++seen;
    return PF_Err_NONE;
  };
  const host::FrameResult listened = demo.Render(45, settings);
  ASSERT_EQ(listened.error, PF_Err_NONE);
  EXPECT_GT(seen, 0u);
  EXPECT_EQ(seen, ProgressCalls(listened.log));
  EXPECT_EQ(DifferingPixels(plain.frame, listened.frame), 0);
}

}  // namespace
}  // namespace orbulet_tests
