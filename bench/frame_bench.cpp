// One whole 1920 x 1080 frame at the default parameters, per output depth,
// through the standalone host's smart render with the loaded module, on
// every hardware thread. The frame lies two seconds in, when the default
// Longevity keeps a full set of particles alive.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_layer.h"
#include "standalone/core/host/host.h"
#include "standalone/tbb_runner/tbb_parallel_for.h"

namespace {

using standalone::Depth;

constexpr A_long kFrame = 60;

void BM_Frame(benchmark::State& state, Depth depth) {
  auto module = std::make_shared<const standalone::LoadedModule>(ORBULET_MODULE_PATH);
  standalone::Session session(module);
  session.ParamsSetup();
  session.SetParallelFor(standalone::MakeTbbParallelFor(0));
  session.SetInputLayer(orbulet_bench::HdLayer());
  standalone::RenderSettings settings;
  settings.depth = depth;
  const A_long time = standalone::TimeOfFrame(kFrame, settings.rate);
  for (auto _ : state) {
    standalone::FrameResult frame = session.RenderFrame(time, settings);
    if (frame.error != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::DoNotOptimize(frame.output.world()->data);
  }
  state.counters["threads"] = standalone::ResolveThreadCount(0);
}

BENCHMARK_CAPTURE(BM_Frame, 8bit, Depth::k8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, 16bit, Depth::k16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, float, Depth::kFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
