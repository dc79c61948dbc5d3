// The runs of pixels an area sample weighs along one axis (area_sampling.h
// says what they mean), worked out in 16.16 fixed point.
//
// Positions and radii arrive as 16.16 fixed point and the box is cut at
// half pixels, so every edge, weight and total of an axis is a whole number
// of 2^-16 pixel: integers hold them exactly, and the doubles the sampler
// weighs with are those integers scaled by 2^-16, also exactly. Integer
// arithmetic spares each sample the double comparisons and conversions of
// the same steps, and the exact form of the sampler (exact_area_sample.h)
// reads the integers directly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "sdk/effect_api.h"

namespace host {

// One pixel's width in fixed-point units, and half of it.
inline constexpr std::int64_t kFixedOne = PF_FIXED_ONE;
inline constexpr std::int64_t kFixedHalf = PF_FIXED_ONE / 2;

// Up to three runs of pixels along one axis with their weights: the partly
// covered first pixel, the fully covered middle and the partly covered last.
struct AxisWeights {
  struct Run {
    A_long first, last;   // inclusive
    std::int32_t weight;  // in 2^-16, at most kFixedOne
  };
  // Only the first `count` runs are set. Each axis is made whole by One,
  // Two or Three, with its count known where it is compiled: the sampler
  // makes two per call, and clearing the arrays or counting runs in memory
  // cost it each time.
  std::array<Run, 3> runs;
  int count = 0;
  std::int64_t total = 0;  // sum of weight x run length, in 2^-16: the divisor
  // Whether each run starts where the one before it ends, as a box's always
  // do; run r then spans the table lines bound[r] to bound[r + 1].
  bool side_by_side = true;
  std::array<A_long, 4> bound;

  static AxisWeights One(Run a) { return Of(1, a, Empty(a), Empty(a)); }
  static AxisWeights Two(Run a, Run b) { return Of(2, a, b, Empty(b)); }
  static AxisWeights Three(Run a, Run b, Run c) { return Of(3, a, b, c); }

  // Run r's weight and the total in pixels, as the weighing in double uses
  // them (exact: the integers are far below 2^53).
  double Weight(int r) const { return runs[r].weight / static_cast<double>(kFixedOne); }
  double Total() const { return static_cast<double>(total) / static_cast<double>(kFixedOne); }

 private:
  // Stands in for a run past the count: no pixels, no weight.
  static Run Empty(Run run) { return {run.last + 1, run.last, 0}; }
  static AxisWeights Of(int n, Run a, Run b, Run c) {
    AxisWeights axis;
    axis.runs = {a, b, c};
    axis.count = n;
    axis.bound = {a.first, a.last + 1, b.last + 1, c.last + 1};
    axis.side_by_side = (n < 2 || b.first == a.last + 1) && (n < 3 || c.first == b.last + 1);
    axis.total = Length(a) * a.weight + Length(b) * b.weight + Length(c) * c.weight;
    return axis;
  }
  static std::int64_t Length(Run run) { return std::int64_t{run.last} - run.first + 1; }
};

// A run of one pixel.
inline AxisWeights::Run PixelRun(A_long pixel, std::int64_t weight) {
  return {pixel, pixel, static_cast<std::int32_t>(weight)};
}

// The part of the world's area [-0.5, size - 0.5] a box covers on one
// axis, lo to hi, and the first and last pixels it touches.
struct AxisBox {
  std::int64_t lo, hi;
  A_long first, last;
  A_long pixels() const { return last - first + 1; }
};

// The box [position - radius, position + radius] (radius > 0) cut to the
// world's area; where nothing remains, the whole of the nearest edge pixel.
[[gnu::always_inline]] inline AxisBox ClipBox(PF_Fixed position, PF_Fixed radius, A_long size) {
  const std::int64_t world_hi = std::int64_t{size} * kFixedOne - kFixedHalf;
  const std::int64_t box_lo = std::int64_t{position} - radius;
  std::int64_t lo = std::max(box_lo, -kFixedHalf);
  std::int64_t hi = std::min(std::int64_t{position} + radius, world_hi);
  if (hi <= lo) {
    const A_long edge = box_lo >= world_hi ? size - 1 : 0;
    lo = std::int64_t{edge} * kFixedOne - kFixedHalf;
    hi = lo + kFixedOne;
  }
  // Pixel i covers [i - 0.5, i + 0.5): the first is the floor of lo + 0.5,
  // the last the ceiling of hi + 0.5 less one (both shifted values >= 0).
  return {lo, hi, static_cast<A_long>((lo + kFixedHalf) >> 16),
          static_cast<A_long>((hi + kFixedHalf - 1) >> 16)};
}

[[gnu::always_inline]] inline AxisWeights BoxAxis(PF_Fixed position, PF_Fixed radius,
                                                  A_long size) {
  const AxisBox box = ClipBox(position, radius, size);
  const A_long first = box.first;
  const A_long last = box.last;
  if (first == last) return AxisWeights::One(PixelRun(first, box.hi - box.lo));
  const AxisWeights::Run head =
      PixelRun(first, std::int64_t{first} * kFixedOne + kFixedHalf - box.lo);
  const AxisWeights::Run tail =
      PixelRun(last, box.hi - (std::int64_t{last} * kFixedOne - kFixedHalf));
  if (last - first == 1) return AxisWeights::Two(head, tail);
  return AxisWeights::Three(head, {first + 1, last - 1, static_cast<std::int32_t>(kFixedOne)},
                            tail);
}

// Linear interpolation between the two centres around position, clamped to
// the world (an edge pixel then appears twice).
[[gnu::always_inline]] inline AxisWeights LinearAxis(PF_Fixed position, A_long size) {
  const std::int64_t base = std::int64_t{position} >> 16;
  const std::int64_t fraction = position & 0xFFFF;
  const auto clamp = [size](std::int64_t i) {
    return static_cast<A_long>(std::clamp<std::int64_t>(i, 0, size - 1));
  };
  return AxisWeights::Two(PixelRun(clamp(base), kFixedOne - fraction),
                          PixelRun(clamp(base + 1), fraction));
}

// An axis of radius zero (or less) interpolates linearly, any other is a box.
[[gnu::always_inline]] inline AxisWeights AreaAxis(PF_Fixed position, PF_Fixed radius,
                                                   A_long size) {
  if (radius <= 0) return LinearAxis(position, size);
  return BoxAxis(position, radius, size);
}

}  // namespace host
