/*
 * Renders the built-in scene into a folder through the shared frame loop. RunDemo parses the demo
 * document, attaches the painted layer and fills a render plan with frame numbers, sinks, job
 * count and a stop check. The plan is fitted to memory before rendering starts. Afterwards an
 * interruption is handled first, then a failure, and only a full run prints where the files went.
 */
#include "programs/orbulet/demo_command.h"

#include <iostream>
#include <numeric>
#include <vector>

#include "host/image_io/image_format.h"
#include "host/render/effect_instance.h"
#include "host/render/file_sinks.h"
#include "host/render/frame_loop.h"
#include "host/render/memory_budget.h"
#include "host/scene/scene.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/interrupt_signals.h"
#include "programs/orbulet/program_on_path.h"
#include "programs/orbulet/progress_display.h"
#include "host/core/pixels/usable_cores.h"

namespace cli {

namespace fs = std::filesystem;

int RunDemo(const std::string& module_path, const fs::path& folder, std::ostream& out,
            std::ostream& err, int frames) {
  host::EffectInstance host(module_path);
  host::Scene scene =
      host::ParseScene(DemoSceneDocument(), fs::current_path(), host.definitions());
  scene.layer = DemoLayer();
  for (const std::string& warning : scene.warnings) {
    err << "warning: demo scene: " << warning << "\n";
  }

  const host::FramePattern pattern = host::FramePattern::Parse((folder / "frame_####.png").string());
  const fs::path sheet = folder / "contact_sheet.png";
  const fs::path video = folder / "demo.mp4";
  const host::ImageFormat& png = *host::FormatOfPath(pattern.Format(0));
  host::RenderPlan plan;
  plan.module_path = module_path;
  // The plan holds a plain pointer to the local scene, so the scene must stay alive and in place
  // until RenderFrames returns.
  plan.scene = &scene;
  plan.settings = scene.render;
  plan.frames.resize(static_cast<std::size_t>(frames));
  // Numbers the frames from 0: a count of 3 gives 0, 1, 2.
  std::iota(plan.frames.begin(), plan.frames.end(), 0);
  plan.sinks.push_back(std::make_shared<host::FrameFilesSink>(
      pattern, png, host::SceneFileOptions(png, scene)));
  plan.sinks.push_back(std::make_shared<host::ContactSheetSink>(sheet));
  // Looked up once, so that the sink and the closing message agree on whether there is a video.
  const bool ffmpeg = FindOnPath("ffmpeg").has_value();
  if (ffmpeg) plan.sinks.push_back(std::make_shared<host::VideoSink>(video));
  plan.jobs = host::UsableCores();
  // Besides the jobs: the rows' pool, the progress display and the image
  // library's pools, a thread per core each.
  const host::MemoryFit fit = host::FitPlanToMemory(plan, 1 + 3 * plan.jobs);
  if (fit.jobs < host::UsableCores()) {
    err << "warning: " << host::LoweredJobsText(fit, host::UsableCores()) << "\n";
  }
  plan.parallel = host::MakeParallelFor(0);
  plan.stop_requested = &InterruptSignals::Requested;
  // The bar needs both conditions: a caller that passes another stream, such as a string stream,
  // gets quiet output even when the program runs in a terminal.
  const ProgressStyle progress =
      &out == &std::cout && StdoutIsTerminal() ? ProgressStyle::kBar : ProgressStyle::kQuiet;

  out << "Rendering the built-in demo: " << frames << " frames, " << kDemoWidth << "x"
      << kDemoHeight << ", 30 fps, into " << folder.string() << "/\n";
  // Stays in scope over the whole render and the Signal() test after it.
  const InterruptSignals signals;
  ProgressDisplay display(out, progress, frames, plan.jobs);
  const host::RenderOutcome outcome = host::RenderFrames(plan, &display);
  display.Finish();
  // Tested before the failure, so a run that was interrupted reports the signal and its exit
  // status even if an error was recorded as well.
  if (const int signal = InterruptSignals::Signal(); signal != 0) {
    err << "orbulet: interrupted (signal " << signal << "): " << outcome.written << " of "
        << frames << " frames written\n";
    return ExitStatusOfSignal(signal);
  }
  if (!outcome.failure.empty()) {
    std::rethrow_exception(outcome.error);  // main reports it by its cause
  }
  out << "frames:        " << pattern.Format(0) << " to " << pattern.Format(frames - 1) << "\n"
      << "contact sheet: " << sheet.string() << "\n";
  if (ffmpeg) {
    out << "video:         " << video.string() << "\n";
  } else {
    out << "video:         none; install ffmpeg for an MP4 (apt-get install ffmpeg)\n";
  }
  out << "rendered " << outcome.timing.Summary(outcome.elapsed_s) << "\n";
  return 0;
}

}  // namespace cli
