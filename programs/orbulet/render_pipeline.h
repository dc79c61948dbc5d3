// The frames of one render command, several at once: `jobs` worker threads
// each take the next frame of the list, render it through the host core (a
// command call of its own, its pixel pass on the shared parallel runner) and
// then compose, encode and write its files while the other workers render.
// So at most `jobs` frames are in flight, each holding its output, frame,
// temporary worlds and encoded file. Every frame is computed from the scene
// alone, so the files are the same whatever the job count or the order.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "programs/orbulet/frame_background.h"
#include "programs/orbulet/progress_display.h"
#include "host/core/session/render_settings.h"
#include "host/core/pixels/parallel_for.h"
#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_file.h"
#include "host/scene/scene.h"
#include "programs/orbulet/timing_report.h"

namespace cli {

struct RenderPlan {
  explicit RenderPlan(host::FramePattern out_pattern) : out(std::move(out_pattern)) {}

  std::string module_path;
  const host::Scene* scene = nullptr;
  host::RenderSettings settings;
  std::vector<int> frames;  // in the order to hand them out
  host::FramePattern out;
  const host::ImageFormat* out_format = nullptr;
  host::FrameFileOptions file_options;
  std::optional<host::FramePattern> field;
  std::optional<BackgroundChoice> over;
  std::optional<std::filesystem::path> contact_sheet;
  std::optional<std::filesystem::path> video;
  int jobs = 1;
  std::shared_ptr<const host::ParallelFor> parallel;
  // Every thread, for preparing the layer before the workers start (null:
  // each session prepares it on first use).
  std::shared_ptr<const host::ParallelFor> preparation;
  ProgressStyle progress = ProgressStyle::kLines;
  // The layer of each frame when it changes over time (an image sequence, a
  // video); null: the scene's layer for every frame. Called from workers.
  std::function<host::OwnedWorld(int frame)> layer_of_frame;
};

struct RenderOutcome {
  int written = 0;      // frames whose files are in place
  int signal = 0;       // the interrupting signal, 0 when none
  std::string failure;  // the first failure, empty when none
  TimingReport timing;
  double elapsed_s = 0.0;
};

// Renders the plan's frames; never throws for a frame's failure (it ends
// the render and is reported in the outcome). Signals are handled by the
// caller's InterruptSignals.
RenderOutcome RenderFrames(const RenderPlan& plan, std::ostream& out);

}  // namespace cli
