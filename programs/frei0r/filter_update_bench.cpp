// One 1920 x 1080 frame through the frei0r filter as ffmpeg drives it: the
// host's RGBA frame in, a whole render (the layer prepared anew, as every
// host frame is a new layer), the RGBA frame out; next to it the same
// render of a layer the session keeps (BM_Frame/8bit renders that way with
// oneTBB). Run both at once:
//   orbulet_bench --benchmark_filter='Frei0r|Frame/8bit'
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_layer.h"
#include "programs/frei0r/calling_host.h"
#include "programs/frei0r/filter_instance.h"
#include "programs/frei0r/rgba_frame.h"

namespace {

using orbulet_bench::kLayerHeight;
using orbulet_bench::kLayerWidth;

constexpr int kFrame = 60;

std::shared_ptr<const orbulet_frei0r::PluginCatalog> Catalog() {
  static const auto catalog = orbulet_frei0r::LoadCatalog(ORBULET_MODULE_PATH);
  return catalog;
}

void BM_Frei0rUpdate(benchmark::State& state) {
  orbulet_frei0r::FilterInstance instance(Catalog(), kLayerWidth, kLayerHeight,
                                          [](const std::string&) {});
  std::vector<std::uint32_t> input(static_cast<std::size_t>(kLayerWidth) * kLayerHeight);
  orbulet_frei0r::WriteRgba(orbulet_bench::HdLayer(), input.data(), kLayerWidth, *Catalog()->rows);
  std::vector<std::uint32_t> output(input.size());
  const double milliseconds = kFrame * (1.0 / 30) * 1000;
  const orbulet_frei0r::CallingHost ffmpeg{orbulet_frei0r::HostKind::kFfmpeg, 8 << 16 | 44 << 8,
                                           "libavfilter.so.8"};
  for (auto _ : state) {
    instance.Update(milliseconds, input.data(), output.data(), ffmpeg);
    benchmark::DoNotOptimize(output.data());
  }
}

// The same frame with the layer kept by the session and the host core's own
// thread pool: what the filter costs beyond the render itself.
void BM_Frei0rRenderAlone(benchmark::State& state) {
  host::Session session(Catalog()->module);
  session.ParamsSetup();
  session.SetParallelFor(Catalog()->rows);
  session.SetInputLayer(orbulet_bench::HdLayer());
  const host::RenderSettings settings;
  for (auto _ : state) {
    host::FrameResult frame =
        session.RenderFrame(host::TimeOfFrame(kFrame, settings.rate), settings);
    benchmark::DoNotOptimize(frame.frame.world()->data);
  }
}

BENCHMARK(BM_Frei0rUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frei0rRenderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
