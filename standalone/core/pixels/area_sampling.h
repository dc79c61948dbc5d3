// The box average behind area_sample: the mean of the source over the box
// [x - x_radius, x + x_radius] x [y - y_radius, y + y_radius] (source
// pixels, pixel centres at integers as in point_sampling.h), each pixel
// weighed by the part of its square that the box covers. So a box of
// radius 0.5 reproduces bilinear interpolation, and the average moves
// smoothly with the position and the radii.
//
// The box is cut to the world's area [-0.5, width - 0.5] x [-0.5, height -
// 0.5] and the mean taken over what remains; on an axis where nothing
// remains (the box lies wholly beside the world) the nearest edge column or
// row is used. An axis of radius zero (or less) interpolates linearly between
// the two nearest centres on it instead. Channels are averaged straight, as
// the world stores them; integer depths round to nearest.
//
// Cost per call is constant: at most nine rectangle sums from the world's
// summed-area table, whatever the radii. Each rectangle sum is exact (64-bit
// integers at 8 and 16 bits), so only the final weighting is rounded.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "effect_api.h"
#include "standalone/core/pixels/pixel_traits.h"
#include "standalone/core/pixels/summed_area_table.h"

namespace standalone {

// Up to three runs of pixels along one axis with their weights: the partly
// covered first pixel, the fully covered middle and the partly covered last.
struct AxisWeights {
  struct Run {
    A_long first, last;  // inclusive
    double weight;
  };
  std::array<Run, 3> runs{};
  int count = 0;
  double total = 0;  // sum of weight x run length: the divisor

  void Add(A_long first, A_long last, double weight) {
    runs[count++] = Run{first, last, weight};
    total += weight * (last - first + 1);
  }
};

inline AxisWeights BoxAxis(double centre, double radius, A_long size) {
  AxisWeights axis;
  const double world_lo = -0.5;
  const double world_hi = size - 0.5;
  const double lo = std::max(centre - radius, world_lo);
  const double hi = std::min(centre + radius, world_hi);
  if (hi <= lo) {
    const A_long edge = centre - radius >= world_hi ? size - 1 : 0;
    axis.Add(edge, edge, 1.0);
    return axis;
  }
  // Pixel i covers [i - 0.5, i + 0.5).
  const auto first = static_cast<A_long>(std::floor(lo + 0.5));
  const auto last = static_cast<A_long>(std::ceil(hi + 0.5)) - 1;
  if (first == last) {
    axis.Add(first, first, hi - lo);
    return axis;
  }
  axis.Add(first, first, (first + 0.5) - lo);
  if (last - first >= 2) axis.Add(first + 1, last - 1, 1.0);
  axis.Add(last, last, hi - (last - 0.5));
  return axis;
}

inline AxisWeights LinearAxis(PF_Fixed position, A_long size) {
  const std::int64_t base = std::int64_t{position} >> 16;
  const double fraction = static_cast<double>(position & 0xFFFF) / PF_FIXED_ONE;
  const auto clamp = [size](std::int64_t i) {
    return static_cast<A_long>(std::clamp<std::int64_t>(i, 0, size - 1));
  };
  AxisWeights axis;
  axis.Add(clamp(base), clamp(base), 1.0 - fraction);
  axis.Add(clamp(base + 1), clamp(base + 1), fraction);
  return axis;
}

inline AxisWeights AreaAxis(PF_Fixed position, PF_Fixed radius, A_long size) {
  if (radius <= 0) return LinearAxis(position, size);
  return BoxAxis(static_cast<double>(position) / PF_FIXED_ONE,
                 static_cast<double>(radius) / PF_FIXED_ONE, size);
}

template <typename Pixel>
Pixel AreaSample(const SummedAreaTable<typename PixelTraits<Pixel>::Sum>& table,
                 PF_Fixed x, PF_Fixed y, PF_Fixed x_radius, PF_Fixed y_radius) {
  using Table = SummedAreaTable<typename PixelTraits<Pixel>::Sum>;
  const AxisWeights columns = AreaAxis(x, x_radius, table.width());
  const AxisWeights rows = AreaAxis(y, y_radius, table.height());
  std::array<double, 4> sum{};
  for (int r = 0; r < rows.count; ++r) {
    const auto& row = rows.runs[r];
    const auto* top = table.Line(row.first);
    const auto* bottom = table.Line(row.last + 1);
    for (int c = 0; c < columns.count; ++c) {
      const auto& col = columns.runs[c];
      const auto rect = Table::RectSum(top, bottom, col.first, col.last + 1);
      const double weight = col.weight * row.weight;
      for (int i = 0; i < 4; ++i)
        sum[i] += static_cast<double>(rect[i]) * weight;
    }
  }
  const double area = columns.total * rows.total;
  Pixel out{};
  for (int i = 0; i < 4; ++i) {
    out.*kChannels<Pixel>[i] = ToChannel<Pixel>(sum[i] / area);
  }
  return out;
}

}  // namespace standalone
