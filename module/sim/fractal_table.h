// The speed profile of the Fractal Explosive mode: 256 values around the
// turn, random but smoothed, so that the burst gets lobes. Built per batch
// from the batch's Direction, so the lobes turn with the Direction.
#pragma once

#include <array>
#include <cstdint>

namespace orbulet {

class FractalTable {
 public:
  static constexpr int kEntries = 256;

  // direction: the Direction in 1/512 turn (not negated).
  void Build(double direction);

  // The profile at an angle a, interpolated from the entries chosen by
  // trunc(a - 0.5) as in the sine lookup; between 0.25 and 1.25.
  double Lookup(double a) const;

  int32_t entry(int i) const { return entries_[i]; }

 private:
  std::array<int32_t, kEntries> entries_{};
};

}  // namespace orbulet
