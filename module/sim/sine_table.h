// The simulation's sines and cosines. Angles are in 1/512 of a turn; the
// table holds 513 samples of one period taken through the host's sin
// so host and effect agree on every value, and lookups interpolate linearly
// between neighbouring entries, chosen from a - 0.5 (see Sin()).
#pragma once

#include <array>

#include "module/common/host_maths.h"

namespace orbulet {

class SineTable {
 public:
  static constexpr int kEntries = 513;
  // 2*pi/512 to ten significant digits, as the stored tables were made.
  static constexpr double kStep = 0.0122718463;

  explicit SineTable(const HostMaths& maths);

  // S(a): entry pair chosen from trunc(a - 0.5), so that whole-number angles
  // return an entry exactly and negative angles wrap through the low nine bits.
  double Sin(double a) const;
  // C(a) = S(a + 128).
  double Cos(double a) const { return Sin(a + 128.0); }

  double entry(int i) const { return table_[i]; }

 private:
  std::array<double, kEntries> table_;
};

}  // namespace orbulet
