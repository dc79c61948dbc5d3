// The frame loop's workers start before the layer's table is built and the
// sinks started: a failure while they wait, theirs or the preparation's,
// ends the render with no frame taken, and a sink is abandoned only after it
// was started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/render/frame_loop.h"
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

}  // namespace
}  // namespace orbulet_tests
