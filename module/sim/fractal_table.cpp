#include "module/sim/fractal_table.h"

#include "module/common/saturating_trunc.h"
#include "module/sim/particle_random.h"

namespace orbulet {
namespace {

// Entries are next() + kBase, 8192 to 8192 + 32767; divided by 32768 they run
// from 0.25 to about 1.25.
constexpr int32_t kBase = 8192;
constexpr int kSmoothingPasses = 7;
// A seed of 0 would make the generator's start a fixed, direction-free one.
constexpr int32_t kZeroSeedReplacement = 666;
constexpr double kScale = 1.0 / 32768.0;

}  // namespace

void FractalTable::Build(double direction) {
  const int32_t n = SaturatingTrunc32(direction * 7.0);
  int32_t seed =
      static_cast<int32_t>((1u - static_cast<uint32_t>(n)) & 0xFFFFu);
  if (seed == 0) seed = kZeroSeedReplacement;
  ParticleRandom random(seed);
  for (int32_t& entry : entries_) entry = random.Next() + kBase;
  // In place and in index order: entry 255 averages with entry 0 as already
  // smoothed in the same pass.
  for (int pass = 0; pass < kSmoothingPasses; ++pass) {
    for (int i = 0; i < kEntries; ++i) {
      entries_[i] = (entries_[(i + 1) % kEntries] + entries_[i]) / 2;
    }
  }
}

double FractalTable::Lookup(double a) const {
  const int32_t i = SaturatingTrunc32(a - 0.5);
  const double w = a - i;
  const uint32_t lower = static_cast<uint32_t>(i) & 255u;
  const uint32_t upper = (static_cast<uint32_t>(i) + 1u) & 255u;
  return ((1.0 - w) * entries_[lower] + w * entries_[upper]) * kScale;
}

}  // namespace orbulet
