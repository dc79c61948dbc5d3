#include "module/sim/sine_table.h"

#include "module/common/saturating_trunc.h"

namespace orbulet {

SineTable::SineTable(const HostMaths& maths) {
  for (int i = 0; i < kEntries; ++i) table_[i] = maths.sin(i * kStep);
}

double SineTable::Sin(double a) const {
  const int32_t i = SaturatingTrunc32(a - 0.5);
  const double w = a - i;
  // The low nine bits of the two's-complement index wrap the period, so -1
  // reads entry 511; unsigned arithmetic keeps i + 1 defined at the limit.
  const uint32_t lower = static_cast<uint32_t>(i) & 511u;
  const uint32_t upper = (static_cast<uint32_t>(i) + 1u) & 511u;
  return (1.0 - w) * table_[lower] + w * table_[upper];
}

}  // namespace orbulet
