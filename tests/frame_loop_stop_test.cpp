// A stop request while a worker waits inside a sink (an encoder whose
// program takes no more frames): the loop must abandon its sinks at once,
// not wait for the sink to give up by itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/render/frame_loop.h"
#include "host/render/frame_sink.h"
#include "tests/render_fixture.h"

namespace orbulet_tests {
namespace {

using namespace std::chrono_literals;

// Takes one frame, then blocks every later Take until Abandon (or, should
// the loop never abandon it, until a deadline that fails the test).
class StuckSink final : public host::FrameSink {
 public:
  void Take(const host::RenderedFrame&, host::WrittenFile&) override {
    std::unique_lock lock(mutex_);
    if (taken_++ == 0) return;
    stuck_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, 20s, [this] { return abandoned_; })) timed_out_ = true;
  }
  void Abandon() override {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }
  bool WaitUntilStuck() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [this] { return stuck_; });
  }
  bool timed_out() {
    std::lock_guard lock(mutex_);
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int taken_ = 0;
  bool stuck_ = false;
  bool abandoned_ = false;
  bool timed_out_ = false;
};

TEST(FrameLoopStop, AStopRequestAbandonsASinkThatWaits) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene =
      host::LoadScene(std::filesystem::path(ORBULET_SOURCE_DIR) / "tests" / "render_command" /
                          "small_scene.json",
                      effect.definitions());
  auto sink = std::make_shared<StuckSink>();
  std::atomic<bool> stop{false};
  host::RenderPlan plan;
  plan.module_path = ORBULET_MODULE_PATH;
  plan.scene = &scene;
  plan.settings = scene.render;
  plan.frames = {0, 1, 2, 3, 4, 5};
  plan.jobs = 1;  // the one worker is the one that waits
  plan.sinks.push_back(sink);
  plan.stop_requested = [&stop] { return stop.load(); };
  host::RenderOutcome outcome;
  std::thread loop([&] { outcome = host::RenderFrames(plan, nullptr); });
  const bool stuck = sink->WaitUntilStuck();
  stop = true;
  loop.join();
  ASSERT_TRUE(stuck) << "the second frame never reached the sink";
  EXPECT_FALSE(sink->timed_out()) << "the sink was not abandoned on the stop request";
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.failure, "");
  // The frame the sink gave up on was still taken (its other sinks' files
  // are in place); the frames after it were never handed out.
  EXPECT_EQ(outcome.written, 2);
  EXPECT_EQ(outcome.unwritten, (std::vector<int>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace orbulet_tests
