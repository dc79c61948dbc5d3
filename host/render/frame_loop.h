// The frames of one render, several at once: `jobs` worker threads
// each take the next frame of the list, render it through the host core (a
// command call of its own, its pixel pass on the shared parallel runner) and
// then compose, encode and write its files while the other workers render.
// So at most `jobs` frames are in flight, each holding its output, frame,
// temporary worlds and encoded file. Every frame is computed from the scene
// alone, so the files are the same whatever the job count or the order.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/session/render_settings.h"
#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_file.h"
#include "host/render/frame_background.h"
#include "host/render/timing_report.h"
#include "host/scene/scene.h"

namespace host {

// A file the loop put in place: a frame's (with its field's when one was
// written), the contact sheet or the video.
struct WrittenFile {
  std::string line;  // for people: the file names and the frame's timings
  int frame = -1;    // -1 for the contact sheet and the video
  std::filesystem::path file;
  std::optional<std::filesystem::path> field;
  FrameTiming timing;  // a frame's
};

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
  // A frame's files are in place, or the contact sheet or the video.
  virtual void FrameDone(const WrittenFile& written) = 0;
  // The slot has no frame (between frames and at the end).
  virtual void SlotIdle(int slot) = 0;
};

struct RenderPlan {
  explicit RenderPlan(FramePattern out_pattern) : out(std::move(out_pattern)) {}

  std::string module_path;
  const Scene* scene = nullptr;
  RenderSettings settings;
  std::vector<int> frames;  // in the order to hand them out
  FramePattern out;
  const ImageFormat* out_format = nullptr;
  FrameFileOptions file_options;
  std::optional<FramePattern> field;
  std::optional<BackgroundChoice> over;
  std::optional<std::filesystem::path> contact_sheet;
  std::optional<std::filesystem::path> video;
  int jobs = 1;
  std::shared_ptr<const ParallelFor> parallel;
  // Every thread, for preparing the layer before the workers start (null:
  // each session prepares it on first use).
  std::shared_ptr<const ParallelFor> preparation;
  // Asked between frames and from the module's progress calls: true ends
  // the render, the frames in flight through the module's cancel path
  // (a program's Ctrl-C, say). Null: never.
  std::function<bool()> stop_requested;
  // The layer of each frame when it changes over time (an image sequence, a
  // video); null: the scene's layer for every frame. Called from workers.
  std::function<OwnedWorld(int frame)> layer_of_frame;
};

struct RenderOutcome {
  int written = 0;      // frames whose files are in place
  bool stopped = false;  // stop_requested ended the render
  std::string failure;  // the first failure, empty when none
  // That failure as thrown (RenderError for the module's own), for callers
  // that act on its type: a program's exit status. Null when none.
  std::exception_ptr error;
  TimingReport timing;
  double elapsed_s = 0.0;
};

// Renders the plan's frames; never throws for a frame's failure (it ends
// the render and is reported in the outcome). `observer` may be null.
RenderOutcome RenderFrames(const RenderPlan& plan, FrameObserver* observer);

}  // namespace host
