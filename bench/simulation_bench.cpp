// The particle simulation with its stamping for one frame of a 1920 x 1080
// layer: every batch of the lifetime re-simulated and stamped into the field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_layer.h"
#include "module/common/frame_values.h"
#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/effect/main_entry.h"
#include "module/sim/simulate_particles.h"
#include "module/sim/sine_table.h"
#include "host/core/session/host.h"
#include "host/render/effect_instance.h"

namespace {

using orbulet::ParamIndex;

// Frame 200 at 30 frames per second: every batch of a 6-second lifetime is
// born after time 0.
constexpr A_long kFrameTime = 200;

// Everything up to the loop is set up once and stays out of the timing; each iteration then
// repeats the same frame on a freshly emptied field.
void SimulateFrame(benchmark::State& state, double birth_rate, double longevity) {
  host::EffectInstance effect(&MainEntry, "MainEntry");
  host::Session& session = effect.session();
  session.SetInputLayer(orbulet_bench::HdLayer());
  session.params().SetValue(orbulet::PARAM_BIRTH_RATE, birth_rate);
  session.params().SetValue(orbulet::PARAM_LONGEVITY, longevity);

  host::HostCall host(session, kFrameTime);
  // The call is built around this world, but the particles are stamped into the separate field
  // below.
  host::OwnedWorld output = host::OwnedWorld::Make(
      orbulet_bench::kLayerWidth, orbulet_bench::kLayerHeight, host::Depth::k8);
  orbulet::EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                           output.world());
  call.input = host.input().world();
  orbulet::FrameValues frame = orbulet::MakeFrameValues(call, orbulet::PixelDepth::DEPTH_8);
  const PF_InData& in = host.in_data();
  // The lifetime is sampled from the parameter at the call's own time and put into frame before
  // the simulation reads it.
  orbulet::SetLifetime(frame, orbulet::SampleFixed(&in, orbulet::PARAM_LONGEVITY,
                                                   in.current_time, in.local_time_step,
                                                   in.time_scale));
  const orbulet::SineTable sines(frame.maths);

  std::vector<float> cells(std::size_t{orbulet_bench::kLayerWidth} *
                               orbulet_bench::kLayerHeight,
                           orbulet::kFieldEmpty);
  // The field is a view that does not own its memory, so cells must outlive it and never be
  // resized. The third value before the sizes is avoided here by giving the row length in bytes:
  // 1920 floats of 4 bytes make 7680.
  orbulet::FieldBuffer field{reinterpret_cast<char*>(cells.data()),
                             static_cast<A_long>(orbulet_bench::kLayerWidth * sizeof(float)),
                             orbulet_bench::kLayerWidth, orbulet_bench::kLayerHeight};
  for (auto _ : state) {
    // Stamps accumulate in the field, so it must be emptied before each run; the pause keeps the
    // filling of 2,073,600 floats out of the result.
    state.PauseTiming();
    std::fill(cells.begin(), cells.end(), orbulet::kFieldEmpty);
    state.ResumeTiming();
    benchmark::DoNotOptimize(orbulet::SimulateParticles(call, frame, sines, field));
    benchmark::ClobberMemory();
  }
}

// At 30 frames per second a 2-second lifetime spans 60 frames, so frame 200 reaches back to frame
// 140.
void BM_SimulationDefaults(benchmark::State& state) { SimulateFrame(state, 1.0, 2.0); }
// A 6-second lifetime spans 180 frames and reaches back to frame 20, still after time 0.
void BM_SimulationBirthRate4Longevity6(benchmark::State& state) {
  SimulateFrame(state, 4.0, 6.0);
}

BENCHMARK(BM_SimulationDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationBirthRate4Longevity6)->Unit(benchmark::kMillisecond);

}  // namespace
