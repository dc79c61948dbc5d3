// The pixel pass alone over a 1920 x 1080 field full of blobs, per output
// depth, on 1, 2 and all hardware threads: the surface routine with the
// host's area sampler and iteration, without the particle simulation. The
// lighting is the default effect light; quality is high, so every covered
// pixel takes a box sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/bench_layer.h"
#include "host/main_entry.h"
#include "light/frame_lighting.h"
#include "standalone/core/host/host.h"
#include "standalone/tbb_runner/tbb_parallel_for.h"
#include "surface/field_buffer.h"
#include "surface/pixel_iteration.h"
#include "surface/stamp_blob.h"
#include "testing/pixel_depth_of.h"

namespace {

using standalone::Depth;
using standalone::OwnedWorld;

// Blobs of the sizes the default parameters give on an HD layer, merging
// into larger surfaces in places, so the pass meets interior, rim and empty
// pixels.
void StampBlobs(const orbulet::FrameValues& frame, OwnedWorld& field_world) {
  orbulet::FieldBuffer field = orbulet::FieldBuffer::Over(*field_world.world());
  for (A_long y = 0; y < field.height; ++y) {
    float* row = field.Row(y);
    for (A_long x = 0; x < field.width; ++x) row[x] = orbulet::kFieldEmpty;
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(0, field.width), y(0, field.height);
  std::uniform_real_distribution<double> radius(20, 60), move(-20, 20);
  for (int i = 0; i < 600; ++i) {
    const orbulet::Point a{x(random), y(random)};
    const orbulet::Point b{a.x + move(random), a.y + move(random)};
    orbulet::StampBlob(frame.maths, frame.scale, a, b, 0.5, radius(random),
                       field);
  }
}

void BM_PixelPass(benchmark::State& state) {
  const Depth depth = static_cast<Depth>(state.range(0));
  const int threads = static_cast<int>(state.range(1));  // 0: all

  standalone::Session session(&MainEntry);
  session.ParamsSetup();
  session.SetInputLayer(orbulet_bench::HdLayer());
  session.SetParallelFor(standalone::MakeTbbParallelFor(threads));
  standalone::RenderSettings settings;
  settings.depth = depth;
  standalone::HostCall host(session, standalone::TimeOfFrame(60, settings.rate),
                            settings);
  OwnedWorld output = OwnedWorld::Make(host.input().width(),
                                       host.input().height(), depth);
  OwnedWorld field = OwnedWorld::Make(output.width(), output.height(), Depth::k8);

  orbulet::EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                           output.world());
  call.input = host.input().world();
  const orbulet::PixelDepth pixel_depth = orbulet::testing::PixelDepthOf(depth);
  const orbulet::FrameValues frame =
      orbulet::MakeFrameValues(call, pixel_depth);
  StampBlobs(frame, field);
  orbulet::SurfaceContext context;
  orbulet::BeginSurfaceContext(call, pixel_depth, context);
  orbulet::SetUpFrameLighting(call, frame, context.model);
  orbulet::CompleteSurfaceContext(call, frame, *field.world(), 0.0, context);

  for (auto _ : state) {
    if (orbulet::RunPixelPass(call, pixel_depth, context) != PF_Err_NONE) {
      state.SkipWithError("the pixel pass failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = standalone::ResolveThreadCount(threads);
  state.SetItemsProcessed(state.iterations() * output.width() * output.height());
}

BENCHMARK(BM_PixelPass)
    ->ArgNames({"depth", "threads"})
    ->ArgsProduct({{static_cast<int>(Depth::k8), static_cast<int>(Depth::k16),
                    static_cast<int>(Depth::kFloat)},
                   {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
