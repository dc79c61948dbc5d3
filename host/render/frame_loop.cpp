#include "host/render/frame_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <latch>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "host/core/pixels/row_sharing.h"
#include "host/core/pixels/lent_threads.h"
#include "host/core/session/pixel_convert.h"
#include "host/files/leftover_temporaries.h"
#include "host/files/output_collisions.h"
#include "host/render/effect_instance.h"
#include "host/core/session/render_error.h"
#include "host/render/ready_buffers.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The layer a background of "input" shows: as the render sees it.
OwnedWorld LayerAsRendered(const OwnedWorld& layer, const RenderSettings& settings) {
  OwnedWorld scaled = Downsample(layer, settings.downsample_x, settings.downsample_y);
  return scaled.depth() == settings.depth ? std::move(scaled)
                                          : ConvertDepth(scaled, settings.depth);
}

class NoObserver final : public FrameObserver {
 public:
  void FrameStarted(int, int) override {}
  void FrameProgress(int, int, double) override {}
  void FrameDone(const WrittenFile&) override {}
  void SlotIdle(int) override {}
};

class Pipeline {
 public:
  Pipeline(const RenderPlan& plan, FrameObserver* observer)
      : plan_(plan),
        display_(observer != nullptr ? *observer : no_observer_),
        done_(plan.frames.size(), false) {}

  RenderOutcome Run() {
    const Clock::time_point start = Clock::now();
    try {
      const std::vector<PlannedFile> outputs = PlannedOutputs();
      CheckOutputsApart(outputs);
      // A run killed in the folders this one writes to left its temporary
      // files there (and its private folder of pictures).
      std::vector<std::filesystem::path> folders;
      for (const PlannedFile& output : outputs) folders.push_back(output.path.parent_path());
      RemoveLeftoverTemporaries(folders);
      ShareRowsAmongJobs();
      if (SharedInstance()) shared_ = Open();
      PrepareWhileWorkersStart();
      FinishSinks();
    } catch (const std::bad_alloc&) {
      FailShort("out of memory (" + MemoryAdvice() + ")");
    } catch (const std::exception& error) {
      Fail(error.what(), std::current_exception());
    }
    for (std::size_t index = 0; index < plan_.frames.size(); ++index) {
      if (!done_[index]) outcome_.unwritten.push_back(plan_.frames[index]);
    }
    if (!sinks_finished_) AbandonSinks();
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) sink->Close();
    outcome_.elapsed_s = std::chrono::duration<double>(Clock::now() - start).count();
    outcome_.stopped = StopRequested();
    return std::move(outcome_);
  }

 private:
  // A worker whose frames are all taken helps the frames still rendering
  // with their rows, so that the last frames of a short render end
  // together rather than one worker each.
  void ShareRowsAmongJobs() {
    rows_ = plan_.parallel;
    if (plan_.jobs < 2 || !plan_.parallel) return;
    sharing_.emplace(plan_.parallel);
    rows_ = sharing_->runner();
  }

  // One instance for every worker, unless the layer changes per frame: a
  // session's layer must stay put while it renders, so then each worker
  // opens its own.
  bool SharedInstance() const { return !plan_.scene->layer_of_frame; }

  std::vector<PlannedFile> PlannedOutputs() const {
    std::vector<PlannedFile> outputs;
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) {
      for (PlannedFile& file : sink->Files(plan_.frames)) outputs.push_back(std::move(file));
    }
    return outputs;
  }

  // Before anything is written: every file the sinks will write needs a
  // target of its own, none of them one the scene's input reads.
  void CheckOutputsApart(const std::vector<PlannedFile>& outputs) const {
    const Scene& scene = *plan_.scene;
    std::vector<PlannedFile> inputs;
    if (!scene.input_image.empty()) inputs.push_back({scene.input_image, "the input"});
    if (scene.input_sequence) {
      for (const int frame : plan_.frames) {
        inputs.push_back({scene.input_sequence->FileOf(frame),
                          "the input of frame " + std::to_string(frame)});
      }
    }
    const std::vector<OutputCollision> collisions = FindOutputCollisions(inputs, outputs);
    if (collisions.empty()) return;
    constexpr std::size_t kShown = 3;
    std::string message;
    for (std::size_t i = 0; i < collisions.size() && i < kShown; ++i) {
      message += (i == 0 ? "" : "; ") + Describe(collisions[i]);
    }
    if (collisions.size() > kShown) {
      message += "; and " + std::to_string(collisions.size() - kShown) + " more";
    }
    throw OutputCollisionError(message +
                               ". Nothing was written: give every output a file of its own, "
                               "apart from the scene's input");
  }

  // The workers start first: they help this thread build the layer's table,
  // then make their frame buffers ready while it starts the sinks, and
  // render once both are done. A failure here stops them before their first
  // frame.
  void PrepareWhileWorkersStart() {
    if (PreparesTable() && !(plan_.parallel && plan_.parallel->Threads() > plan_.jobs)) {
      lent_.emplace(plan_.jobs);
    }
    std::vector<std::thread> workers = StartWorkers();
    std::exception_ptr failure;
    try {
      if (!Stopping()) Prepare();
    } catch (...) {
      stop_ = true;
      failure = std::current_exception();
    }
    if (lent_) lent_->Dismiss();
    prepared_.count_down();
    WatchForStop();
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
  }

  // At high quality the effect area-samples the layer in every frame: with
  // several jobs, its table is built before the first frame on every thread
  // rather than by one job's first frame while the other jobs wait for it.
  // The threads are the rows' pool when it spans more cores than the jobs,
  // else the job workers themselves, lent while they wait (lent_).
  bool PreparesTable() const {
    return SharedInstance() && plan_.jobs > 1 && plan_.settings.quality == PF_Quality_HI;
  }

  void Prepare() {
    const Scene& scene = *plan_.scene;
    if (PreparesTable()) {
      shared_->session().PrepareInputFor(
          plan_.settings, lent_ ? static_cast<const ParallelFor&>(*lent_) : *plan_.parallel);
      // The workers go on readying their frame buffers while the sinks start.
      if (lent_) lent_->Dismiss();
    }
    FrameShape shape;
    shape.width = DownsampledSize(scene.layer.width(), plan_.settings.downsample_x);
    shape.height = DownsampledSize(scene.layer.height(), plan_.settings.downsample_y);
    shape.depth = plan_.settings.depth;
    shape.rate = plan_.settings.rate;
    shape.frame_count = plan_.frames.size();
    shape.jobs = plan_.jobs;
    if (plan_.over && !plan_.over->input) {
      background_ = SolidBackground(plan_.over->color, shape.width, shape.height, shape.depth);
    } else if (plan_.over && SharedInstance()) {
      background_ = LayerAsRendered(scene.layer, plan_.settings);
    }
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) sink->Start(shape);
  }

  // The workers that start render; one that cannot start (the process's
  // thread or memory limit) ends the render with the reason, after those
  // already started have stopped.
  std::vector<std::thread> StartWorkers() {
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(plan_.jobs));
    for (int slot = 0; slot < plan_.jobs; ++slot) {
      try {
        {
          std::lock_guard lock(running_mutex_);
          ++running_;
        }
        if (sharing_) sharing_->Enlist();
        workers.emplace_back([this, slot] {
          Work(slot);
          std::lock_guard lock(running_mutex_);
          --running_;
          workers_ended_.notify_all();
        });
      } catch (const std::exception& error) {
        {
          std::lock_guard lock(running_mutex_);
          --running_;
        }
        if (sharing_) sharing_->Withdraw();
        // The workers that did start stop before their first frame.
        FailShort("could start only " + std::to_string(slot) + " of the " +
                  std::to_string(plan_.jobs) + " job threads (" + error.what() +
                  "): the process may run no more threads (ulimit -u, a container's process "
                  "limit, or its memory); use fewer jobs. No frame was written");
        break;
      }
    }
    return workers;
  }

  // A stop request reaches the frames in flight through the module's
  // progress calls, but a worker may wait in a sink instead (an ffmpeg that
  // takes no more frames): until the workers end, a request also abandons
  // the sinks at once.
  void WatchForStop() {
    constexpr std::chrono::milliseconds kLook{50};
    std::unique_lock lock(running_mutex_);
    while (!workers_ended_.wait_for(lock, kLook, [this] { return running_ == 0; })) {
      if (!StopRequested()) continue;
      lock.unlock();
      AbandonSinks();
      lock.lock();
      workers_ended_.wait(lock, [this] { return running_ == 0; });
    }
  }

  static std::string MemoryAdvice() {
    return "use fewer jobs, a smaller layer or render.downsample, or raise the memory limit";
  }

  // A resource ran short (memory, threads): worth another try.
  void FailShort(const std::string& message) {
    Fail(message, std::make_exception_ptr(RenderError(message, RenderError::Cause::kResources)));
  }

  std::unique_ptr<EffectInstance> Open() const {
    auto instance = std::make_unique<EffectInstance>(plan_.module_path);
    instance->ApplyScene(*plan_.scene);
    if (rows_) instance->session().SetParallelFor(rows_);
    return instance;
  }

  bool StopRequested() const { return plan_.stop_requested && plan_.stop_requested(); }
  bool Stopping() const { return stop_.load() || StopRequested(); }

  void Fail(const std::string& message, std::exception_ptr error) {
    {
      std::lock_guard lock(outcome_mutex_);
      if (outcome_.failure.empty()) {
        outcome_.failure = message;
        outcome_.error = std::move(error);
      }
    }
    stop_ = true;
    AbandonSinks();
  }

  void AbandonSinks() {
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) sink->Abandon();
  }

  void Work(int slot) {
    std::unique_ptr<EffectInstance> own;
    std::vector<OwnedWorld> ready;
    std::exception_ptr early;
    try {
      if (!SharedInstance()) own = Open();
      if (lent_) lent_->Serve();
      // Held until the frames start, so that no two jobs ready the same
      // blocks; then given back for the first frame to take.
      ready = ReadyFrameBuffers(own ? own->session() : shared_->session(), plan_.settings);
    } catch (...) {
      early = std::current_exception();
    }
    // A failure is reported only once the sinks have started: failing
    // abandons them.
    prepared_.wait();
    ready.clear();
    try {
      if (early) std::rethrow_exception(early);
      EffectInstance& instance = own ? *own : *shared_;
      while (!Stopping()) {
        const std::size_t index = next_.fetch_add(1);
        if (index >= plan_.frames.size()) break;
        RenderOne(slot, index, instance);
        display_.SlotIdle(slot);
      }
    } catch (const std::bad_alloc&) {
      display_.SlotIdle(slot);
      FailShort("out of memory while rendering (" + MemoryAdvice() + ")");
    } catch (const std::exception& error) {
      display_.SlotIdle(slot);
      Fail(error.what(), std::current_exception());
    }
    // Also after a failure: the others' frames end through the cancel path.
    if (sharing_) sharing_->Help();
  }

  void RenderOne(int slot, std::size_t index, EffectInstance& instance) {
    const int frame = plan_.frames[index];
    RenderSettings settings = plan_.settings;
    settings.keep_output = false;  // only the frame goes on
    settings.on_progress = [&](A_long current, A_long total) -> PF_Err {
      display_.FrameProgress(slot, frame,
                             total > 0 ? std::clamp(double(current) / total, 0.0, 1.0) : 0.0);
      return Stopping() ? PF_Interrupt_CANCEL : PF_Err_NONE;
    };
    display_.FrameStarted(slot, frame);
    const Clock::time_point start = Clock::now();
    const FrameResult result = instance.RenderFrame(frame, settings);
    const Clock::time_point rendered = Clock::now();
    if (result.error == PF_Interrupt_CANCEL && Stopping()) {
      return;  // ended through the module's cancel path: no output
    }
    if (result.error == PF_Err_OUT_OF_MEMORY) {
      FailShort("frame " + std::to_string(frame) + ": out of memory (" + MemoryAdvice() + ")");
      return;
    }
    CheckFrame(result, frame);  // the worker fails the render with it

    // With a layer per frame, an "input" background is this frame's layer.
    std::optional<OwnedWorld> frame_background;
    if (plan_.over && plan_.over->input && !SharedInstance()) {
      frame_background = LayerAsRendered(instance.session().input_layer(), plan_.settings);
    }
    const OwnedWorld* background =
        frame_background ? &*frame_background : (background_ ? &*background_ : nullptr);
    const OwnedWorld composed = background ? ComposeOver(result.frame, *background) : OwnedWorld();
    const RenderedFrame taken{index, frame, background ? composed : result.frame, result};
    WrittenFile written_file;
    written_file.frame = frame;
    written_file.line = "frame " + std::to_string(frame);
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) sink->Take(taken, written_file);
    const Clock::time_point written = Clock::now();

    const FrameTiming timing{MsBetween(start, rendered), MsBetween(rendered, written)};
    char times[96];
    std::snprintf(times, sizeof times, " (%.1f ms: render %.1f, write %.1f)", timing.wall_ms(),
                  timing.render_ms, timing.write_ms);
    {
      std::lock_guard lock(outcome_mutex_);
      done_[index] = true;
      ++outcome_.written;
      outcome_.timing.Add(timing);
    }
    written_file.line += times;
    written_file.timing = timing;
    display_.FrameDone(written_file);
  }

  // The sinks' wholes (a sheet, a video) hold every frame only when no
  // frame was lost.
  // A sink may wait for its program to end (ffmpeg writing out the video,
  // or one stopped that never will): a stop request abandons it then too,
  // watched as the workers are. Should no thread start for that, the sinks
  // finish unwatched.
  void FinishSinks() {
    if (Stopping()) return;
    {
      std::lock_guard lock(running_mutex_);
      ++running_;
    }
    std::thread watcher;
    try {
      watcher = std::thread([this] { WatchForStop(); });
    } catch (const std::system_error&) {
    }
    struct EndWatch {
      Pipeline& pipeline;
      std::thread& watcher;
      ~EndWatch() {
        {
          std::lock_guard lock(pipeline.running_mutex_);
          --pipeline.running_;
        }
        pipeline.workers_ended_.notify_all();
        if (watcher.joinable()) watcher.join();
      }
    } end_watch{*this, watcher};
    for (const std::shared_ptr<FrameSink>& sink : plan_.sinks) {
      if (const std::optional<WrittenFile> whole = sink->Finish()) display_.FrameDone(*whole);
    }
    sinks_finished_ = true;
  }

  const RenderPlan& plan_;
  NoObserver no_observer_;
  FrameObserver& display_;
  std::unique_ptr<EffectInstance> shared_;
  std::optional<RowSharing> sharing_;            // with more than one job
  std::shared_ptr<const ParallelFor> rows_;      // the sessions' runner of pixel rows
  std::optional<LentThreads> lent_;  // the workers, lent to build the layer's table
  std::optional<OwnedWorld> background_;
  bool sinks_finished_ = false;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex running_mutex_;
  std::condition_variable workers_ended_;
  int running_ = 0;  // workers (and sinks finishing) not yet ended; guarded by running_mutex_
  std::latch prepared_{1};  // the table is built and the sinks started
  std::mutex outcome_mutex_;
  std::vector<bool> done_;  // by index of plan_.frames; guarded by outcome_mutex_
  RenderOutcome outcome_;
};

}  // namespace

RenderOutcome RenderFrames(const RenderPlan& plan, FrameObserver* observer) {
  return Pipeline(plan, observer).Run();
}

}  // namespace host
