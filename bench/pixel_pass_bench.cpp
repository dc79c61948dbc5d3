// The pixel pass alone over a 1920 x 1080 field, without the particle
// simulation: the surface routine with the host's iteration, per output
// depth, on 1, 2 and all hardware threads. The lighting is the default
// effect light; quality is high, so every covered pixel takes a box sample.
//
// Beside it, on the same buffers, the bounds it is judged against:
// - the same pass with the host's nearest sampler in place of the area
//   sampler: what the surface costs with the cheapest possible sample, a
//   bound no area sampler can beat;
// - the pass over an empty field, where every pixel is uncovered;
// - a plain memory pass (read the three field values the routine reads,
//   write one pixel), the floor of an uncovered pass;
// - the host's iteration calling a routine that does nothing: the price of
//   one call per pixel, which an uncovered pass pays on top of its reads.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/bench_layer.h"
#include "module/effect/main_entry.h"
#include "module/light/frame_lighting.h"
#include "host/core/session/host.h"
#include "host/core/pixels/sampling_suites.h"
#include "host/render/effect_instance.h"
#include "host/tbb_runner/tbb_parallel_for.h"
#include "module/surface/field_buffer.h"
#include "module/surface/pixel_iteration.h"
#include "module/surface/stamp_blob.h"
#include "tests/module_on_host/pixel_depth_of.h"

namespace {

using host::Depth;
using host::OwnedWorld;

// Blobs of the sizes the default parameters give on an HD layer, merging
// into larger surfaces in places, so the pass meets interior, rim and empty
// pixels.
void StampBlobs(const orbulet::FrameValues& frame, OwnedWorld& field_world) {
  orbulet::FieldBuffer field = orbulet::FieldBuffer::Over(*field_world.world());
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

void ClearField(OwnedWorld& field_world) {
  orbulet::FieldBuffer field = orbulet::FieldBuffer::Over(*field_world.world());
  for (A_long y = 0; y < field.height; ++y) {
    float* row = field.Row(y);
    for (A_long x = 0; x < field.width; ++x) row[x] = orbulet::kFieldEmpty;
  }
}

enum class Field { kBlobs, kEmpty };
enum class Sampler { kArea, kNearest };

// One render call's pixel pass, ready to run as often as wanted.
class Pass {
 public:
  Pass(Depth depth, int threads, Field field_kind, Sampler sampler)
      : effect_(&MainEntry, "MainEntry"), depth_(orbulet::testing::PixelDepthOf(depth)) {
    effect_.session().SetInputLayer(orbulet_bench::HdLayer());
    effect_.session().SetParallelFor(host::MakeTbbParallelFor(threads));
    settings_.depth = depth;
    host_ = std::make_unique<host::HostCall>(
        effect_.session(), host::TimeOfFrame(60, settings_.rate), settings_);
    output_ = OwnedWorld::Make(host_->input().width(), host_->input().height(), depth);
    field_ = OwnedWorld::Make(output_.width(), output_.height(), Depth::k8);

    call_ = std::make_unique<orbulet::EffectCall>(&host_->in_data(), &host_->out_data(),
                                                  host_->params(), output_.world());
    call_->input = host_->input().world();
    const orbulet::FrameValues frame = orbulet::MakeFrameValues(*call_, depth_);
    ClearField(field_);
    if (field_kind == Field::kBlobs) StampBlobs(frame, field_);
    orbulet::BeginSurfaceContext(*call_, depth_, context_);
    orbulet::SetUpFrameLighting(*call_, frame, context_.model);
    orbulet::CompleteSurfaceContext(*call_, frame, *field_.world(), 0.0, context_);
    if (sampler == Sampler::kNearest) {
      // Uncounted, as the module's own acquisition of the area sampler is.
      constexpr auto kUncounted = host::SamplingCount::kUncounted;
      context_.area_sample8 = host::Sampling8SuiteTable(kUncounted).nn_sample;
      context_.area_sample16 = host::Sampling16SuiteTable(kUncounted).nn_sample16;
      context_.area_sample_float = host::SamplingFloatSuiteTable(kUncounted).nn_sample_float;
    }
  }

  PF_Err Run() { return orbulet::RunPixelPass(*call_, depth_, context_); }
  // The iteration of the 8-bit pass, as the module asks for it, calling
  // `routine` instead of the surface routine.
  PF_Err Iterate8(PF_IteratePixel8Func routine) {
    PF_InData& in_data = host_->in_data();
    return in_data.utils->iterate(&in_data, 0, output_.height(), nullptr, nullptr, nullptr,
                                  routine, output_.world());
  }
  A_long pixels() const { return output_.width() * output_.height(); }
  OwnedWorld& output() { return output_; }
  OwnedWorld& field() { return field_; }

 private:
  host::EffectInstance effect_;
  host::RenderSettings settings_;
  orbulet::PixelDepth depth_;
  std::unique_ptr<host::HostCall> host_;
  OwnedWorld output_;
  OwnedWorld field_;
  std::unique_ptr<orbulet::EffectCall> call_;
  orbulet::SurfaceContext context_;
};

void RunPass(benchmark::State& state, Depth depth, int threads, Field field, Sampler sampler) {
  Pass pass(depth, threads, field, sampler);
  // The first pass builds the layer's summed-area table, which the frames of
  // a session share: leave it out of the timing.
  if (pass.Run() != PF_Err_NONE) state.SkipWithError("the pixel pass failed");
  for (auto _ : state) {
    if (pass.Run() != PF_Err_NONE) {
      state.SkipWithError("the pixel pass failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = host::ResolveThreadCount(threads);
  state.SetItemsProcessed(state.iterations() * pass.pixels());
}

// Arguments: depth, threads (0: all).
void BM_PixelPass(benchmark::State& state) {
  RunPass(state, static_cast<Depth>(state.range(0)), static_cast<int>(state.range(1)),
          Field::kBlobs, Sampler::kArea);
}
void BM_PixelPassNearest(benchmark::State& state) {
  RunPass(state, static_cast<Depth>(state.range(0)), static_cast<int>(state.range(1)),
          Field::kBlobs, Sampler::kNearest);
}
void BM_UncoveredPass(benchmark::State& state) {
  RunPass(state, static_cast<Depth>(state.range(0)), static_cast<int>(state.range(1)),
          Field::kEmpty, Sampler::kArea);
}

// What an uncovered pixel cannot do without: read the field at the pixel,
// left of it and above it, and write the pixel; one thread, 8 bits.
void BM_MemoryPass(benchmark::State& state) {
  Pass pass(Depth::k8, 1, Field::kEmpty, Sampler::kArea);
  const PF_EffectWorld& field = *pass.field().world();
  PF_EffectWorld& output = *pass.output().world();
  const std::ptrdiff_t stride = field.rowbytes / 4;
  for (auto _ : state) {
    for (A_long y = 0; y < output.height; ++y) {
      const float* centre = orbulet::FieldBuffer::Over(field).Row(y);
      auto* out = reinterpret_cast<PF_Pixel*>(static_cast<char*>(output.data) +
                                              static_cast<std::ptrdiff_t>(y) * output.rowbytes);
      for (A_long x = 0; x < output.width; ++x) {
        const float fc = centre[x];
        const float fl = x == 0 ? fc : centre[x - 1];
        const float fu = y == 0 ? fc : centre[x - stride];
        out[x].alpha = fc < 0.0f && fl < 0.0f && fu < 0.0f ? 0 : 255;
      }
    }
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = 1;
  state.SetItemsProcessed(state.iterations() * pass.pixels());
}

PF_Err NoWork(void*, A_long, A_long, PF_Pixel8*, PF_Pixel8*) { return PF_Err_NONE; }

// The host's iteration over the 8-bit output with a routine that does
// nothing; one thread.
void BM_IterationCalls(benchmark::State& state) {
  Pass pass(Depth::k8, 1, Field::kEmpty, Sampler::kArea);
  for (auto _ : state) {
    if (pass.Iterate8(&NoWork) != PF_Err_NONE) {
      state.SkipWithError("the iteration failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = 1;
  state.SetItemsProcessed(state.iterations() * pass.pixels());
}

constexpr int k8 = static_cast<int>(Depth::k8);
constexpr int k16 = static_cast<int>(Depth::k16);
constexpr int kFloat = static_cast<int>(Depth::kFloat);

BENCHMARK(BM_PixelPass)
    ->ArgNames({"depth", "threads"})
    ->ArgsProduct({{k8, k16, kFloat}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PixelPassNearest)
    ->ArgNames({"depth", "threads"})
    ->ArgsProduct({{k8, k16, kFloat}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UncoveredPass)
    ->ArgNames({"depth", "threads"})
    ->ArgsProduct({{k8}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MemoryPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IterationCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
