// The frame loop's workers start before the layer's table is built and the
// sinks started: a failure while they wait, theirs or the preparation's,
// ends the render with no frame taken, and a sink is abandoned only after it
// was started. Workers with no frame left help the others with their rows:
// the frames are those of one job, and a stop still ends helped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/render/frame_loop.h"
#include "host/render/memory_sinks.h"
#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

// What the loop asked of the sink, in order, from whichever thread.
class SpySink final : public host::FrameSink {
 public:
  explicit SpySink(bool fail_start) : fail_start_(fail_start) {}
  void Start(const host::FrameShape&) override {
    // Slow to start, as a video encoder is: a worker that failed meanwhile
    // must wait for it before abandoning the sink.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Note("start");
    if (fail_start_) throw std::runtime_error("the sink cannot start");
  }
  void Take(const host::RenderedFrame&, host::WrittenFile&) override { Note("take"); }
  void Abandon() override { Note("abandon"); }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Note(const char* event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  const bool fail_start_;
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

TEST(FrameLoop, AFailureBeforeTheFirstFrameEndsTheRenderAfterTheSinksStarted) {
  const SceneSession demo("demo");
  host::Scene per_frame_layer = host::LoadScene(ExampleScene("demo"), demo.effect->definitions());
  per_frame_layer.layer_of_frame = [&](int) { return per_frame_layer.layer.Clone(); };
  const struct {
    const char* what;
    const host::Scene* scene;
    std::string module_path;
    bool fail_start;
    std::string failure;
  } cases[] = {
      {"the sinks cannot start", demo.scene.get(), ORBULET_MODULE_PATH, true,
       "the sink cannot start"},
      {"no worker can open the module", &per_frame_layer, "/nonexistent/orbulet_module.so", false,
       "/nonexistent/orbulet_module.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sink = std::make_shared<SpySink>(c.fail_start);
    host::RenderPlan plan;
    plan.module_path = c.module_path;
    plan.scene = c.scene;
    plan.settings = c.scene->render;
    plan.frames = {0, 1, 2, 3};
    plan.jobs = 4;
    plan.sinks.push_back(sink);
    const host::RenderOutcome outcome = host::RenderFrames(plan, nullptr);
    EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(outcome.unwritten, plan.frames);
    const std::vector<std::string> events = sink->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(std::count(events.begin(), events.end(), "take"), 0);
    EXPECT_NE(std::count(events.begin(), events.end(), "abandon"), 0);
  }
}

host::RenderPlan DemoPlan(const host::Scene& scene, std::vector<int> frames, int jobs,
                          int threads) {
  host::RenderPlan plan;
  plan.module_path = ORBULET_MODULE_PATH;
  plan.scene = &scene;
  plan.settings = scene.render;
  plan.settings.depth = host::Depth::k8;
  // A quarter of the pixels: rows enough to share, quick under the sanitizers.
  plan.settings.downsample_x = {1, 2};
  plan.settings.downsample_y = {1, 2};
  plan.frames = std::move(frames);
  plan.jobs = jobs;
  plan.parallel = host::MakeParallelFor(threads);
  return plan;
}

TEST(FrameLoop, FramesHelpedByIdleWorkersAreThoseOfOneJob) {
  const SceneSession demo("demo");
  // Frames of unequal cost (the blobs multiply), so that workers run out of
  // frames at different times and help the others.
  const std::vector<int> frames = {40, 4, 36, 8, 32, 12, 28, 16};
  std::vector<host::OwnedWorld> alone;
  host::RenderPlan plan = DemoPlan(*demo.scene, frames, 1, 1);
  plan.sinks.push_back(std::make_shared<host::BufferSink>(alone));
  ASSERT_EQ(host::RenderFrames(plan, nullptr).written, 8);
  long covered = 0;
  for (A_long y = 0; y < alone[0].height(); ++y) {
    for (A_long x = 0; x < alone[0].width(); ++x) covered += Channels(alone[0], x, y)[0] > 0;
  }
  ASSERT_GT(covered, 0) << "frame 40 shows no blob: the comparison would be vacuous";
  const struct {
    int jobs;
    int threads;
  } cases[] = {{4, 1}, {3, 2}, {8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.jobs) + " jobs, " + std::to_string(c.threads) + " threads");
    std::vector<host::OwnedWorld> helped;
    plan = DemoPlan(*demo.scene, frames, c.jobs, c.threads);
    plan.sinks.push_back(std::make_shared<host::BufferSink>(helped));
    const host::RenderOutcome outcome = host::RenderFrames(plan, nullptr);
    ASSERT_EQ(outcome.failure, "");
    ASSERT_EQ(outcome.written, 8);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(DifferingPixels(alone[i], helped[i]), 0) << "frame " << frames[i];
    }
  }
}

// A stop request once frames are done, while the workers that finished
// theirs help the rest: every worker ends, the frames in flight leave
// through the module's cancel path, and what was taken is accounted for.
TEST(FrameLoop, AStopEndsTheFramesThatIdleWorkersHelp) {
  const SceneSession demo("demo");
  std::vector<int> frames;
  for (int frame = 0; frame < 48; ++frame) frames.push_back(frame);
  host::RenderPlan plan = DemoPlan(*demo.scene, frames, 3, 1);
  std::atomic<int> taken{0};
  plan.sinks.push_back(
      std::make_shared<host::CallbackSink>([&](const host::RenderedFrame&) { ++taken; }));
  plan.stop_requested = [&] { return taken.load() >= 2; };
  const host::RenderOutcome outcome = host::RenderFrames(plan, nullptr);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_GE(outcome.written, 2);
  EXPECT_LT(outcome.written, 48);
  EXPECT_EQ(outcome.written + static_cast<int>(outcome.unwritten.size()), 48);
}

}  // namespace
}  // namespace orbulet_tests
