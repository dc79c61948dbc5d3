// Floors that a frame's time on one core and on every core is held against.
// The memory bandwidth: a triad (a = b + s * c) over arrays far larger than
// the last-level cache, on one thread and on every core at once, each thread
// on arrays of its own; bytes counted: two reads and one write per element.
// And what a core does with no memory traffic at all: a chain of dependent
// multiply-adds in registers, whose time per iteration on every core at once
// over its time on one says how much of a frame's slow-down on many cores
// the cores themselves (shared execution units, a lower all-core clock)
// account for, apart from the shared cache.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace {

// 32 MiB per array: three of them outgrow the shared last-level cache
// (32 MiB here) whatever share of it a thread gets.
constexpr std::size_t kElements = std::size_t{32} << 20 >> 3;

void BM_MemoryTriad(benchmark::State& state) {
  std::vector<double> a(kElements, 0.0), b(kElements, 1.0), c(kElements, 2.0);
  const double s = 3.0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) a[i] = b[i] + s * c[i];
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kElements * 3 *
                                                    sizeof(double)));
}

BENCHMARK(BM_MemoryTriad)->Threads(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryTriad)
    ->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RegisterChain(benchmark::State& state) {
  double x = 1.0;
  for (auto _ : state) {
    for (int i = 0; i < 1 << 20; ++i) x = x * 0.999999 + 1e-6;
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * (1 << 20));
}

BENCHMARK(BM_RegisterChain)->Threads(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterChain)
    ->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
