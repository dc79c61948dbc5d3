// A render's memory budget against what the render really takes: each case
// runs `orbulet render` as a child process and reads its peak resident
// memory (wait4's ru_maxrss), less that of the same render of a 16 x 16
// layer (the program and its libraries, which the budget leaves out as
// already mapped), and draws up the budget of the same plan here. The
// budget must not be below the peak; the counters say by how much it is
// above. Run:
//   build/release/bin/orbulet_bench --benchmark_filter=BM_MemoryEstimate
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_format.h"
#include "host/render/effect_instance.h"
#include "host/render/file_sinks.h"
#include "host/render/frame_loop.h"
#include "host/render/memory_budget.h"
#include "host/scene/scene.h"

// Each case is described twice: PeakOfRender turns the Plan into command-line words for a child
// process, and Budget turns it into the fields of a RenderPlan in this process. BM_MemoryEstimate
// writes the scene files both of them read and compares the two results. An option added to one
// description must be added to the other, or the budget and the peak belong to different renders.
// A peak of 0 stands for a failed child and ends the case with an error.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Only width and height are replaced for the 16 x 16 baseline; depth, frames, jobs and sheet apply
// to both child runs.
struct Plan {
  int width;
  int height;
  int depth;
  int frames;
  int jobs;
  bool sheet;
};

fs::path WriteScene(const fs::path& dir, const Plan& plan, int width, int height) {
  // The name holds the width alone, so the two scenes of a case stay apart only while the plan's
  // width is not 16.
  const fs::path file = dir / ("scene_" + std::to_string(width) + ".json");
  // The stream is a temporary: it is flushed and closed at the end of this statement, before a
  // child opens the file.
  std::ofstream(file) << R"({"width": )" << width << R"(, "height": )" << height
                      << R"(, "input": {"color": "#336699"}, "params": {"Birth Rate": 2},)"
                      << R"( "render": {"depth": )" << plan.depth << R"(, "quality": "high"}})";
  return file;
}

// PNG holds at most 16 bits per channel, so 32-bit plans go to EXR. The child and the budget both
// take their format from this extension.
std::string Extension(const Plan& plan) { return plan.depth == 32 ? ".exr" : ".png"; }

// The child's peak resident bytes.
std::uint64_t PeakOfRender(const fs::path& scene, const fs::path& out, const Plan& plan) {
  // The frame range includes its end: 4 frames give "0-3", the same frames that the loop in Budget
  // pushes.
  std::vector<std::string> words = {ORBULET_COMMAND_PATH, "render", scene.string(),
                                    "--frames", "0-" + std::to_string(plan.frames - 1),
                                    "--jobs", std::to_string(plan.jobs), "--quiet",
                                    "--out", (out / ("f_####" + Extension(plan))).string()};
  if (plan.sheet) {
    words.push_back("--contact-sheet");
    words.push_back((out / "sheet.png").string());
  }
  // These pointers refer to the strings in words, so words must not grow or change from here until
  // the spawn; the null ends the list as posix_spawn requires.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn does not search PATH, so the command must be given as a path. It returns an error
  // number rather than setting errno.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  rusage usage{};
  // A child killed by a signal counts as failed too, since a partial run would report too low a
  // peak.
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return 0;
  }
  // Linux gives ru_maxrss in units of 1024 bytes.
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Nothing is rendered here: the plan is only built and estimated. It holds a bare pointer to
// scene, which must therefore outlive the estimate.
std::uint64_t Budget(const fs::path& scene_file, const fs::path& out, const Plan& plan) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(scene_file, effect.definitions());
  host::RenderPlan render;
  render.scene = &scene;
  render.settings = scene.render;
  for (int frame = 0; frame < plan.frames; ++frame) render.frames.push_back(frame);
  const host::FramePattern pattern = host::FramePattern::Parse((out / ("f_####" + Extension(plan))).string());
  render.sinks.push_back(std::make_shared<host::FrameFilesSink>(
      pattern, *host::FormatOfPath(pattern.Format(0)), host::FrameFileOptions{}));
  if (plan.sheet) render.sinks.push_back(std::make_shared<host::ContactSheetSink>(out / "sheet.png"));
  render.jobs = plan.jobs;
  return host::EstimatePlanMemory(render).Resident(plan.jobs);
}

void BM_MemoryEstimate(benchmark::State& state, Plan plan) {
  const fs::path dir = fs::temp_directory_path() / ("orbulet-memory-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path scene = WriteScene(dir, plan, plan.width, plan.height);
  const fs::path libraries = WriteScene(dir, plan, 16, 16);
  std::uint64_t peak = 0;
  std::uint64_t budget = 0;
  for (auto _ : state) {
    const std::uint64_t whole = PeakOfRender(scene, dir, plan);
    const std::uint64_t base = PeakOfRender(libraries, dir, plan);
    if (whole == 0 || base == 0) {
      state.SkipWithError("the render failed");
      break;
    }
    // The values are unsigned, so a baseline above the whole would wrap to a huge peak without
    // this test.
    peak = whole > base ? whole - base : 0;
    budget = Budget(scene, dir, plan);
  }
  fs::remove_all(dir);
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(peak) / kMiB;
  state.counters["budget_MiB"] = static_cast<double>(budget) / kMiB;
  // A ratio of 1.25 means the budget is a quarter above the peak, such as 150 MiB against 120 MiB.
  state.counters["budget_over_peak"] = peak > 0 ? static_cast<double>(budget) / peak : 0.0;
  // After a failed render both values are still 0, so this test does not replace the earlier
  // error.
  if (budget < peak) state.SkipWithError("the budget is below the render's peak");
}

// One iteration is enough, as each one runs two whole renders in child processes and the result is
// in the counters, not the time.
BENCHMARK_CAPTURE(BM_MemoryEstimate, hd_8bit_1job, Plan{1920, 1080, 8, 4, 1, false})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryEstimate, hd_8bit_4jobs, Plan{1920, 1080, 8, 8, 4, false})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryEstimate, float_exr_2jobs, Plan{1000, 1000, 32, 4, 2, false})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryEstimate, contact_sheet_16bit, Plan{640, 360, 16, 64, 4, true})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
