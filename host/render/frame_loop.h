// The frames of one render, several at once: `jobs` worker threads each take
// the next frame of the list, render it (a command call of its own, its
// pixel pass on the shared parallel runner), compose it over the background
// and hand it to the plan's sinks while the other workers render. So at most
// `jobs` frames are in flight, each holding its output, frame, temporary
// worlds and whatever its sinks make of it. A worker that finds no frame left
// helps the frames still rendering, a band of rows at a time (host/core/
// pixels/row_sharing.h), so the last frames end together. Every frame is computed
// from the scene alone, so the output is the same whatever the job count, the
// order or the thread that runs a row.
//
//   host::RenderPlan plan;
//   plan.module_path = path;  plan.scene = &scene;  plan.settings = scene.render;
//   plan.frames = {0, 1, 2};
//   plan.sinks.push_back(std::make_shared<host::FrameFilesSink>(pattern, format, options));
//   const host::RenderOutcome outcome = host::RenderFrames(plan, &observer);
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/session/render_settings.h"
#include "host/render/frame_background.h"
#include "host/render/frame_sink.h"
#include "host/render/timing_report.h"
#include "host/scene/scene.h"

namespace host {

// What a caller sees of the loop while it runs (a program's progress
// display, say). Called from the worker threads, at once; `slot` is the
// worker, 0 to jobs - 1.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // The slot starts rendering `frame`.
  virtual void FrameStarted(int slot, int frame) = 0;
  // The module's progress on the slot's frame, 0 to 1.
  virtual void FrameProgress(int slot, int frame, double fraction) = 0;
  // Every sink took a frame: what they wrote and the frame's line ("frame 3:
  // f_3.png (92.1 ms: render 88.0, write 4.1)"); also each sink's finished
  // whole (the contact sheet, the video).
  virtual void FrameDone(const WrittenFile& written) = 0;
  // The slot has no frame (between frames and at the end).
  virtual void SlotIdle(int slot) = 0;
};

struct RenderPlan {
  std::string module_path;
  // The frames' layer (each frame's own when the input changes over time),
  // parameters and lights. Must outlive the render.
  const Scene* scene = nullptr;
  RenderSettings settings;  // depth, region, path... usually scene->render's
  std::vector<int> frames;  // in the order to hand them out
  std::optional<BackgroundChoice> over;
  // In the order they take each frame.
  std::vector<std::shared_ptr<FrameSink>> sinks;
  int jobs = 1;
  // The rows' runner of every frame (null: each session's default). With
  // several jobs the layer's table is built before the first frame: on this
  // runner when it has more threads than the jobs, else on the job workers.
  std::shared_ptr<const ParallelFor> parallel;
  // Asked between frames, from the module's progress calls and every 50 ms
  // while frames run, from any thread: true ends the render, the frames in
  // flight through the module's cancel path (a program's Ctrl-C, say), a
  // sink's wait (an encoder's) by abandoning the sinks. Null: never.
  std::function<bool()> stop_requested;
};

struct RenderOutcome {
  int written = 0;       // frames every sink took
  std::vector<int> unwritten;  // the others, in the plan's order
  bool stopped = false;  // stop_requested ended the render
  std::string failure;   // the first failure, empty when none
  // That failure as thrown (RenderError for the module's own), for callers
  // that act on its type: a program's exit status. Null when none.
  std::exception_ptr error;
  TimingReport timing;
  double elapsed_s = 0.0;
};

// Renders the plan's frames; never throws for a frame's failure (it ends
// the render and is reported in the outcome). `observer` may be null. The
// sinks finish their wholes only when every frame was taken.
RenderOutcome RenderFrames(const RenderPlan& plan, FrameObserver* observer);

}  // namespace host
