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
// summed-area table, whatever the radii, read from at most sixteen table
// entries. Each rectangle sum is exact at 8 and 16 bits
// (summed_area_table.h), so only the final weighting is rounded; the
// rectangles are weighed and added in one fixed order, row by row, so a
// sample does not depend on how the table stores its sums.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

// The table lines (or entry columns) that bound an axis's runs: run r lies
// between lines[lo[r]] and lines[hi[r]]. Neighbouring runs share a bound, so
// the up to nine rectangles of a sample touch at most 4 x 4 table entries.
struct AxisBounds {
  std::array<A_long, 4> lines{};
  int count = 0;
  std::array<int, 3> lo{}, hi{};
};

inline AxisBounds BoundsOf(const AxisWeights& axis) {
  AxisBounds bounds;
  const auto index_of = [&bounds](A_long line) {
    for (int i = 0; i < bounds.count; ++i) {
      if (bounds.lines[i] == line) return i;
    }
    bounds.lines[bounds.count] = line;
    return bounds.count++;
  };
  for (int r = 0; r < axis.count; ++r) {
    bounds.lo[r] = index_of(axis.runs[r].first);
    bounds.hi[r] = index_of(axis.runs[r].last + 1);
  }
  return bounds;
}

// Adds the weighted rectangle sums of the N stored channels. Integer
// differences are exact (summed_area_table.h), so they may be taken in any
// grouping; double ones keep the grouping (a - b) - (c - d).
template <int N, typename Pixel, typename Sum>
void AddStoredChannels(const SummedAreaTable<Pixel>& table, const PrefixSums<Sum>& sums,
                       const AxisWeights& columns, const AxisWeights& rows,
                       std::array<double, 4>& sum) {
  const AxisBounds across = BoundsOf(columns);
  const AxisBounds down = BoundsOf(rows);
  // Each entry a sample needs, loaded once.
  Sum entry[4][4][N];
  for (int a = 0; a < down.count; ++a) {
    const Sum* line = sums.Line(down.lines[a]);
    for (int b = 0; b < across.count; ++b) {
      const Sum* at = line + static_cast<std::size_t>(across.lines[b]) * N;
      for (int i = 0; i < N; ++i) entry[a][b][i] = at[i];
    }
  }
  for (int r = 0; r < rows.count; ++r) {
    const Sum(&top)[4][N] = entry[down.lo[r]];
    const Sum(&bottom)[4][N] = entry[down.hi[r]];
    for (int c = 0; c < columns.count; ++c) {
      const int left = across.lo[c];
      const int right = across.hi[c];
      const double weight = columns.runs[c].weight * rows.runs[r].weight;
      for (int i = 0; i < N; ++i) {
        const Sum rect = static_cast<Sum>(static_cast<Sum>(bottom[right][i] - bottom[left][i]) -
                                          static_cast<Sum>(top[right][i] - top[left][i]));
        sum[table.StoredChannel(i)] += static_cast<double>(rect) * weight;
      }
    }
  }
}

// Adds the weighted rectangle sums of a channel left out of the table: its
// value times each rectangle's pixel count, exact as the table's would be.
template <typename Pixel>
void AddConstantChannel(const SummedAreaTable<Pixel>& table, int channel,
                        const AxisWeights& columns, const AxisWeights& rows, double& sum) {
  using Constant = typename SummedAreaTable<Pixel>::Constant;
  const Constant value = table.ConstantValue(channel);
  for (int r = 0; r < rows.count; ++r) {
    const auto& row = rows.runs[r];
    for (int c = 0; c < columns.count; ++c) {
      const auto& col = columns.runs[c];
      const auto count = static_cast<Constant>(static_cast<std::uint64_t>(col.last - col.first + 1) *
                                               static_cast<std::uint64_t>(row.last - row.first + 1));
      const double weight = col.weight * row.weight;
      sum += static_cast<double>(value * count) * weight;
    }
  }
}

template <typename Pixel>
Pixel AreaSample(const SummedAreaTable<Pixel>& table, PF_Fixed x, PF_Fixed y,
                 PF_Fixed x_radius, PF_Fixed y_radius) {
  const AxisWeights columns = AreaAxis(x, x_radius, table.width());
  const AxisWeights rows = AreaAxis(y, y_radius, table.height());
  std::array<double, 4> sum{};
  table.VisitSums([&](const auto& sums) {
    switch (sums.channels()) {
      case 1: AddStoredChannels<1>(table, sums, columns, rows, sum); break;
      case 2: AddStoredChannels<2>(table, sums, columns, rows, sum); break;
      case 3: AddStoredChannels<3>(table, sums, columns, rows, sum); break;
      case 4: AddStoredChannels<4>(table, sums, columns, rows, sum); break;
      default: break;  // every channel constant
    }
  });
  for (int i = 0; i < 4; ++i) {
    if (table.IsConstant(i)) AddConstantChannel(table, i, columns, rows, sum[i]);
  }
  const double area = columns.total * rows.total;
  Pixel out{};
  for (int i = 0; i < 4; ++i) {
    out.*kChannels<Pixel>[i] = ToChannel<Pixel>(sum[i] / area);
  }
  return out;
}

}  // namespace standalone
