// Stamping throughput of the lane kernel against the plain row-by-row loop
// of the same kernel, on the same prepared blobs of a 1920 x 1080 field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "module/surface/accumulate_blob_kernel_scalar.h"
#include "module/surface/blob_kernel.h"
#include "module/surface/field_buffer.h"

namespace {

using orbulet::BlobKernel;
using orbulet::Point;
using orbulet::FieldBuffer;

double HostSqrt(double v) { return std::sqrt(v); }

constexpr A_long kWidth = 1920;
constexpr A_long kHeight = 1080;

struct Blobs {
  std::vector<float> cells;
  FieldBuffer field{};
  std::vector<BlobKernel> kernels;
  int64_t box_pixels = 0;

  // Blobs of the radii the default parameters give on a layer of this size
  // (blob sizes of 0.15 to 0.75 tenths of the diagonal, halved to whole),
  // moving up to a blob size during the shutter.
  explicit Blobs(double max_radius) : cells(kWidth * kHeight, orbulet::kFieldEmpty) {
    field = FieldBuffer{reinterpret_cast<char*>(cells.data()),
                        static_cast<A_long>(kWidth * sizeof(float)), kWidth, kHeight};
    const orbulet::HostMaths maths{nullptr, nullptr, HostSqrt, nullptr};
    orbulet::PixelScale scale{};
    scale.stamp_to_buffer_x = scale.to_buffer_y = 1.0;  // full size, square
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
    std::uniform_real_distribution<double> radius(max_radius * 0.25, max_radius);
    std::uniform_real_distribution<double> move(-1.0, 1.0);
    while (kernels.size() < 512) {
      const double r = radius(random);
      const Point a{x(random), y(random)};
      const Point b{a.x + move(random) * r, a.y + move(random) * r};
      BlobKernel k;
      if (orbulet::PrepareBlobKernel(maths, scale, a, b, 0.5, r, field, k)) {
        kernels.push_back(k);
        box_pixels += int64_t{k.last_column - k.first_column + 1} *
                      (k.last_row - k.first_row + 1);
      }
    }
  }
};

template <void (*Accumulate)(const BlobKernel&, FieldBuffer&)>
void BM_Stamp(benchmark::State& state) {
  Blobs blobs(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    for (const BlobKernel& k : blobs.kernels) Accumulate(k, blobs.field);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * blobs.box_pixels);
  state.counters["blobs"] = static_cast<double>(blobs.kernels.size());
}

BENCHMARK(BM_Stamp<orbulet::AccumulateBlobKernel>)
    ->Name("StampBlob/lanes")->Arg(8)->Arg(32)->Arg(96);
BENCHMARK(BM_Stamp<orbulet::AccumulateBlobKernelScalar>)
    ->Name("StampBlob/scalar")->Arg(8)->Arg(32)->Arg(96);

}  // namespace
