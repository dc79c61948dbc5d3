// Building the summed-area table of an opaque 1920 x 1080 8-bit layer, the
// table every area sample of a session reads: on one thread (what the first
// frame of a session pays when nothing prepared it) and on all hardware
// threads (what the renderer pays when it prepares the layer up front).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_layer.h"
#include "host/core/pixels/summed_area_table.h"
#include "host/tbb_runner/tbb_parallel_for.h"

namespace {

// Argument: threads (1: the single-pass build, 0: all).
void BM_SummedAreaTableBuild(benchmark::State& state) {
  const host::OwnedWorld layer = orbulet_bench::HdLayer();
  const int threads = static_cast<int>(state.range(0));
  const std::unique_ptr<host::ParallelFor> parallel =
      threads == 1 ? nullptr : host::MakeTbbParallelFor(threads);
  for (auto _ : state) {
    host::SummedAreaTable<PF_Pixel8> table;
    table.Build(layer.world(), parallel.get());
    benchmark::DoNotOptimize(table.bytes());
  }
  state.counters["threads"] = host::ResolveThreadCount(threads);
  state.SetItemsProcessed(state.iterations() * layer.width() * layer.height());
}

BENCHMARK(BM_SummedAreaTableBuild)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
