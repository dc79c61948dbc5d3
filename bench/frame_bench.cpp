// Whole frames through the host side's smart render with the loaded
// module, on every hardware thread: 1920 x 1080 at each output depth, and at
// 8 bits 960 x 540, 1920 x 1080 and 3840 x 2160 at the default parameters and
// at heavy ones (Birth Rate 4, Longevity 6). Each frame lies one lifetime in,
// when a full set of particles is alive.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_layer.h"
#include "module/common/param_index.h"
#include "host/core/session/host.h"
#include "host/render/effect_instance.h"
#include "host/tbb_runner/tbb_parallel_for.h"

namespace {

using host::Depth;

struct Load {
  double birth_rate;
  double longevity;  // seconds
};
constexpr Load kDefault{1.0, 2.0};
constexpr Load kHeavy{4.0, 6.0};

void RenderFrames(benchmark::State& state, Depth depth, A_long width, A_long height,
                  Load load) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  host::Session& session = effect.session();
  session.SetParallelFor(host::MakeTbbParallelFor(0));
  session.SetInputLayer(orbulet_bench::Layer(width, height));
  session.params().SetValue(orbulet::PARAM_BIRTH_RATE, load.birth_rate);
  session.params().SetValue(orbulet::PARAM_LONGEVITY, load.longevity);
  host::RenderSettings settings;
  settings.depth = depth;
  const A_long frame = static_cast<A_long>(load.longevity * 30);
  const A_long time = host::TimeOfFrame(frame, settings.rate);
  for (auto _ : state) {
    host::FrameResult result = session.RenderFrame(time, settings);
    if (result.error != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::DoNotOptimize(result.output.world()->data);
  }
  state.counters["threads"] = host::ResolveThreadCount(0);
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_Frame(benchmark::State& state, Depth depth) {
  RenderFrames(state, depth, 1920, 1080, kDefault);
}

// Arguments: width, height, heavy (0 or 1).
void BM_Frame8(benchmark::State& state) {
  RenderFrames(state, Depth::k8, static_cast<A_long>(state.range(0)),
               static_cast<A_long>(state.range(1)), state.range(2) ? kHeavy : kDefault);
}

BENCHMARK_CAPTURE(BM_Frame, 8bit, Depth::k8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, 16bit, Depth::k16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, float, Depth::kFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_Frame8)
    ->ArgNames({"width", "height", "heavy"})
    ->Args({960, 540, 0})
    ->Args({960, 540, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
