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
    A_long first, last;  // inclusive
    std::int32_t weight;  // in 2^-16, at most kFixedOne
  };
  // Only the first `count` runs and `count + 1` bounds are set: the sampler
  // makes two of these per call, and clearing the rest cost it a string
  // store each time.
  std::array<Run, 3> runs;
  int count = 0;
  std::int64_t total = 0;  // sum of weight x run length, in 2^-16: the divisor
  // Whether each run starts where the one before it ends, as a box's always
  // do; run r then spans the table lines bound[r] to bound[r + 1].
  bool side_by_side = true;
  std::array<A_long, 4> bound;

  void Add(A_long first, A_long last, std::int64_t weight) {
    if (count == 0) bound[0] = first;
    side_by_side = side_by_side && first == bound[count];
    runs[count++] = Run{first, last, static_cast<std::int32_t>(weight)};
    bound[count] = last + 1;
    total += weight * (std::int64_t{last} - first + 1);
  }

  // Run r's weight and the total in pixels, as the weighing in double uses
  // them (exact: the integers are far below 2^53).
  double Weight(int r) const { return runs[r].weight / static_cast<double>(kFixedOne); }
  double Total() const { return static_cast<double>(total) / static_cast<double>(kFixedOne); }
};

// The box [position - radius, position + radius] cut to the world's area
// [-0.5, size - 0.5]; where nothing remains, the nearest edge pixel.
[[gnu::always_inline]] inline AxisWeights BoxAxis(PF_Fixed position, PF_Fixed radius,
                                                  A_long size) {
  AxisWeights axis;
  const std::int64_t world_hi = std::int64_t{size} * kFixedOne - kFixedHalf;
  const std::int64_t box_lo = std::int64_t{position} - radius;
  const std::int64_t lo = std::max(box_lo, -kFixedHalf);
  const std::int64_t hi = std::min(std::int64_t{position} + radius, world_hi);
  if (hi <= lo) {
    const A_long edge = box_lo >= world_hi ? size - 1 : 0;
    axis.Add(edge, edge, kFixedOne);
    return axis;
  }
  // Pixel i covers [i - 0.5, i + 0.5): the first is the floor of lo + 0.5,
  // the last the ceiling of hi + 0.5 less one (both shifted values >= 0).
  const auto first = static_cast<A_long>((lo + kFixedHalf) >> 16);
  const auto last = static_cast<A_long>((hi + kFixedHalf - 1) >> 16);
  if (first == last) {
    axis.Add(first, first, hi - lo);
    return axis;
  }
  axis.Add(first, first, std::int64_t{first} * kFixedOne + kFixedHalf - lo);
  if (last - first >= 2) axis.Add(first + 1, last - 1, kFixedOne);
  axis.Add(last, last, hi - (std::int64_t{last} * kFixedOne - kFixedHalf));
  return axis;
}

// Linear interpolation between the two centres around position, clamped to
// the world (an edge pixel then appears twice).
[[gnu::always_inline]] inline AxisWeights LinearAxis(PF_Fixed position, A_long size) {
  const std::int64_t base = std::int64_t{position} >> 16;
  const std::int64_t fraction = position & 0xFFFF;
  const auto clamp = [size](std::int64_t i) {
    return static_cast<A_long>(std::clamp<std::int64_t>(i, 0, size - 1));
  };
  AxisWeights axis;
  axis.Add(clamp(base), clamp(base), kFixedOne - fraction);
  axis.Add(clamp(base + 1), clamp(base + 1), fraction);
  return axis;
}

// An axis of radius zero (or less) interpolates linearly, any other is a box.
[[gnu::always_inline]] inline AxisWeights AreaAxis(PF_Fixed position, PF_Fixed radius,
                                                   A_long size) {
  if (radius <= 0) return LinearAxis(position, size);
  return BoxAxis(position, radius, size);
}

}  // namespace host
