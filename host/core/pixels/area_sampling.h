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
// sample does not depend on how the table stores its sums. Small boxes at 8
// and 16 bits, whose weighted sums are exact, take a shorter form of the same
// bits (exact_area_sample.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/effect_api.h"
#include "host/core/pixels/area_axes.h"
#include "host/core/pixels/exact_area_sample.h"
#include "host/core/pixels/next_sample_prefetch.h"
#include "host/core/pixels/pixel_traits.h"
#include "host/core/pixels/summed_area_table.h"

namespace host {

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

// The rectangle of a stored channel between table lines top and bottom and
// entry columns left and right. Integer differences are exact
// (summed_area_table.h), so they may be taken in any grouping; double ones
// keep the grouping (a - b) - (c - d).
template <typename Sum>
Sum RectangleSum(const Sum& top_left, const Sum& top_right, const Sum& bottom_left,
                 const Sum& bottom_right) {
  return static_cast<Sum>(static_cast<Sum>(bottom_right - bottom_left) -
                          static_cast<Sum>(top_right - top_left));
}

// A channel left out of the table over `count` pixels: its value times the
// count, exact as the table's rectangle sum would be. At integer depths the
// product is below 2^63 (a channel value below 2^16 times a pixel count that
// fits in memory, below 2^45), so it converts as a signed value, to the same
// double, without the longer sequence an unsigned 64-bit conversion takes.
template <typename Pixel>
double ConstantSum(typename SummedAreaTable<Pixel>::Constant value, std::uint64_t count) {
  using Constant = typename SummedAreaTable<Pixel>::Constant;
  const Constant product = value * static_cast<Constant>(count);
  if constexpr (std::is_integral_v<Constant>) {
    return static_cast<double>(static_cast<std::int64_t>(product));
  } else {
    return static_cast<double>(product);
  }
}

#if defined(__SSE2__)
// AddGrid for 32-bit sums of two to four stored channels, the channels side
// by side in vector lanes: each entry one load, each rectangle's four-corner
// difference, conversion, weighting and running sum one vector operation for
// all channels. Every lane does what the scalar form does for its channel
// (the same wrapping differences, exact conversions, one multiply and one
// add, in the same order), so the bits are the same; the lanes past the
// stored channels read the next entry (the table is padded at its end,
// PrefixSums::kPaddingValues) and are dropped.
template <int N, int R, int C, typename Pixel>
void AddGridLanes(const SummedAreaTable<Pixel>& table, const PrefixSums<std::uint32_t>& sums,
                  const AxisWeights& columns, const AxisWeights& rows,
                  std::array<double, 4>& sum) {
  static_assert(N >= 2 && N <= 4);
  constexpr int kLeftOut = 4 - N;
  __m128i entry[R + 1][C + 1];
#pragma GCC unroll 4
  for (int a = 0; a <= R; ++a) {
    const std::uint32_t* line = sums.Line(rows.bound[a]);
#pragma GCC unroll 4
    for (int b = 0; b <= C; ++b) {
      entry[a][b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
          line + static_cast<std::size_t>(columns.bound[b]) * N));
    }
  }
  std::array<typename SummedAreaTable<Pixel>::Constant, kLeftOut> value;
  for (int k = 0; k < kLeftOut; ++k) value[k] = table.ConstantValue(table.LeftOutChannel(k));

  // An unsigned 32-bit value v as a double, exactly: (v - 2^31) as a signed
  // value, converted, plus 2^31.
  const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128d half_range = _mm_set1_pd(2147483648.0);
  __m128d low = _mm_setzero_pd();   // stored channels 0 and 1
  __m128d high = _mm_setzero_pd();  // 2 and 3
  std::array<double, kLeftOut> left_out{};
#pragma GCC unroll 3
  for (int r = 0; r < R; ++r) {
    const auto row_pixels = static_cast<std::uint64_t>(rows.bound[r + 1] - rows.bound[r]);
#pragma GCC unroll 3
    for (int c = 0; c < C; ++c) {
      const double weight = columns.Weight(c) * rows.Weight(r);
      const __m128i rect =
          _mm_xor_si128(_mm_sub_epi32(_mm_sub_epi32(entry[r + 1][c + 1], entry[r + 1][c]),
                                      _mm_sub_epi32(entry[r][c + 1], entry[r][c])),
                        flip);
      const __m128d w = _mm_set1_pd(weight);
      low = _mm_add_pd(low, _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(rect), half_range), w));
      if constexpr (N > 2) {
        const __m128d upper = _mm_cvtepi32_pd(_mm_unpackhi_epi64(rect, rect));
        high = _mm_add_pd(high, _mm_mul_pd(_mm_add_pd(upper, half_range), w));
      }
      const auto pixels =
          static_cast<std::uint64_t>(columns.bound[c + 1] - columns.bound[c]) * row_pixels;
#pragma GCC unroll 4
      for (int k = 0; k < kLeftOut; ++k) {
        left_out[k] += ConstantSum<Pixel>(value[k], pixels) * weight;
      }
    }
  }
  double stored[4];
  _mm_storeu_pd(stored, low);
  _mm_storeu_pd(stored + 2, high);
  for (int i = 0; i < N; ++i) sum[table.StoredChannel(i)] = stored[i];
  for (int k = 0; k < kLeftOut; ++k) sum[table.LeftOutChannel(k)] = left_out[k];
}
#endif

// Adds the weighted rectangle sums of every channel where the runs of both
// axes lie side by side (every box, and a linear axis away from the edges):
// the N stored channels' entries then form one (R + 1) x (C + 1) grid, each
// rectangle the difference of four neighbouring ones. Rectangles, weights
// and order are those of the general form below; the counts are known at
// compile time and the running sums stay in registers, which is what a
// sampler called once per covered pixel needs.
template <int N, int R, int C, typename Pixel, typename Sum>
void AddGrid(const SummedAreaTable<Pixel>& table, const PrefixSums<Sum>& sums,
             const AxisWeights& columns, const AxisWeights& rows, std::array<double, 4>& sum) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Sum, std::uint32_t> && N >= 2) {
    AddGridLanes<N, R, C>(table, sums, columns, rows, sum);
    return;
  }
#endif
  constexpr int kLeftOut = 4 - N;
  std::array<std::array<std::array<Sum, N>, C + 1>, R + 1> entry;
#pragma GCC unroll 4
  for (int a = 0; a <= R; ++a) {
    const Sum* line = sums.Line(rows.bound[a]);
#pragma GCC unroll 4
    for (int b = 0; b <= C; ++b) {
      const Sum* at = line + static_cast<std::size_t>(columns.bound[b]) * N;
#pragma GCC unroll 4
      for (int i = 0; i < N; ++i) entry[a][b][i] = at[i];
    }
  }
  std::array<typename SummedAreaTable<Pixel>::Constant, kLeftOut> value;
  for (int k = 0; k < kLeftOut; ++k) value[k] = table.ConstantValue(table.LeftOutChannel(k));

  // Every channel's running sum starts from zero, as in the general form.
  std::array<double, N> stored{};
  std::array<double, kLeftOut> left_out{};
#pragma GCC unroll 3
  for (int r = 0; r < R; ++r) {
    const auto row_pixels = static_cast<std::uint64_t>(rows.bound[r + 1] - rows.bound[r]);
#pragma GCC unroll 3
    for (int c = 0; c < C; ++c) {
      const double weight = columns.Weight(c) * rows.Weight(r);
#pragma GCC unroll 4
      for (int i = 0; i < N; ++i) {
        const Sum rect = RectangleSum(entry[r][c][i], entry[r][c + 1][i], entry[r + 1][c][i],
                                      entry[r + 1][c + 1][i]);
        stored[i] += static_cast<double>(rect) * weight;
      }
      const auto pixels =
          static_cast<std::uint64_t>(columns.bound[c + 1] - columns.bound[c]) * row_pixels;
#pragma GCC unroll 4
      for (int k = 0; k < kLeftOut; ++k) {
        left_out[k] += ConstantSum<Pixel>(value[k], pixels) * weight;
      }
    }
  }
  for (int i = 0; i < N; ++i) sum[table.StoredChannel(i)] = stored[i];
  for (int k = 0; k < kLeftOut; ++k) sum[table.LeftOutChannel(k)] = left_out[k];
}

template <typename Pixel, typename Sum>
using GridAdder = void (*)(const SummedAreaTable<Pixel>&, const PrefixSums<Sum>&,
                           const AxisWeights&, const AxisWeights&, std::array<double, 4>&);

// The grid form for each count of row and column runs.
template <int N, typename Pixel, typename Sum>
inline constexpr GridAdder<Pixel, Sum> kGrids[3][3] = {
    {AddGrid<N, 1, 1, Pixel, Sum>, AddGrid<N, 1, 2, Pixel, Sum>, AddGrid<N, 1, 3, Pixel, Sum>},
    {AddGrid<N, 2, 1, Pixel, Sum>, AddGrid<N, 2, 2, Pixel, Sum>, AddGrid<N, 2, 3, Pixel, Sum>},
    {AddGrid<N, 3, 1, Pixel, Sum>, AddGrid<N, 3, 2, Pixel, Sum>, AddGrid<N, 3, 3, Pixel, Sum>}};

// The general form, for runs that are not side by side (a linear axis
// clamped at an edge reads one pixel twice): the distinct entries are found
// first and each loaded once, then the rectangles added row by row, each
// channel's value times its pixel count standing in for a left-out channel.
template <int N, typename Pixel, typename Sum>
void AddAnyRuns(const SummedAreaTable<Pixel>& table, const PrefixSums<Sum>& sums,
                const AxisWeights& columns, const AxisWeights& rows, std::array<double, 4>& sum) {
  const AxisBounds across = BoundsOf(columns);
  const AxisBounds down = BoundsOf(rows);
  std::array<std::array<std::array<Sum, N>, 4>, 4> entry;
  for (int a = 0; a < down.count; ++a) {
    const Sum* line = sums.Line(down.lines[a]);
    for (int b = 0; b < across.count; ++b) {
      const Sum* at = line + static_cast<std::size_t>(across.lines[b]) * N;
      for (int i = 0; i < N; ++i) entry[a][b][i] = at[i];
    }
  }
  for (int r = 0; r < rows.count; ++r) {
    const auto& row = rows.runs[r];
    const double row_weight = rows.Weight(r);
    const auto& top = entry[down.lo[r]];
    const auto& bottom = entry[down.hi[r]];
    for (int c = 0; c < columns.count; ++c) {
      const auto& col = columns.runs[c];
      const int left = across.lo[c];
      const int right = across.hi[c];
      const double weight = columns.Weight(c) * row_weight;
      for (int i = 0; i < N; ++i) {
        const Sum rect =
            RectangleSum(top[left][i], top[right][i], bottom[left][i], bottom[right][i]);
        sum[table.StoredChannel(i)] += static_cast<double>(rect) * weight;
      }
      const std::uint64_t pixels = static_cast<std::uint64_t>(col.last - col.first + 1) *
                                   static_cast<std::uint64_t>(row.last - row.first + 1);
      for (int k = 0; k < 4 - N; ++k) {
        const int channel = table.LeftOutChannel(k);
        sum[channel] += ConstantSum<Pixel>(table.ConstantValue(channel), pixels) * weight;
      }
    }
  }
}

// Adds the weighted rectangle sums of all four channels, N of them stored.
template <int N, typename Pixel, typename Sum>
void AddChannels(const SummedAreaTable<Pixel>& table, const PrefixSums<Sum>& sums,
                 const AxisWeights& columns, const AxisWeights& rows, std::array<double, 4>& sum) {
  if (columns.side_by_side && rows.side_by_side) {
    kGrids<N, Pixel, Sum>[rows.count - 1][columns.count - 1](table, sums, columns, rows, sum);
  } else {
    AddAnyRuns<N>(table, sums, columns, rows, sum);
  }
}

// The averages of the weighted sums, as stored channels.
template <typename Pixel>
Pixel AveragePixel(const std::array<double, 4>& sum, double area) {
  if constexpr (PixelTraits<Pixel>::kInteger) {
    PixelWord<Pixel> out;
    for (int i = 0; i < 4; ++i) out.Set(i, ToChannel<Pixel>(sum[i] / area));
    return out.pixel();
  } else {
    Pixel out{};
    for (int i = 0; i < 4; ++i) out.*kChannels<Pixel>[i] = ToChannel<Pixel>(sum[i] / area);
    return out;
  }
}

// The weighted sums of the four channels in the fixed order: every
// rectangle weighed and added, row by row.
template <typename Pixel, typename Sum>
std::array<double, 4> OrderedAreaSums(const SummedAreaTable<Pixel>& table,
                                      const PrefixSums<Sum>& sums, const AxisWeights& columns,
                                      const AxisWeights& rows) {
  std::array<double, 4> sum{};
  switch (sums.channels()) {
    case 0: AddChannels<0>(table, sums, columns, rows, sum); break;
    case 1: AddChannels<1>(table, sums, columns, rows, sum); break;
    case 2: AddChannels<2>(table, sums, columns, rows, sum); break;
    case 3: AddChannels<3>(table, sums, columns, rows, sum); break;
    default: AddChannels<4>(table, sums, columns, rows, sum); break;
  }
  return sum;
}

// The sample in the fixed order: the sums divided by the box's area.
template <typename Pixel, typename Sum>
Pixel OrderedAreaSample(const SummedAreaTable<Pixel>& table, const PrefixSums<Sum>& sums,
                        const AxisWeights& columns, const AxisWeights& rows) {
  return AveragePixel<Pixel>(OrderedAreaSums(table, sums, columns, rows),
                             columns.Total() * rows.Total());
}

// The fixed-order form, for what the exact form does not take.
template <typename Pixel>
Pixel OrderedAreaSample(const SummedAreaTable<Pixel>& table, PF_Fixed x, PF_Fixed y,
                        PF_Fixed x_radius, PF_Fixed y_radius) {
  const AxisWeights columns = AreaAxis(x, x_radius, table.width());
  const AxisWeights rows = AreaAxis(y, y_radius, table.height());
  Pixel out;
  table.VisitSums([&](const auto& sums) {
    out = OrderedAreaSample(table, sums, columns, rows);
    if (sums.channels() > 0) {
      PrefetchLikelyNext(sums, table.width(), table.height(),
                         TableBox{columns.bound[0], columns.bound[columns.count], rows.bound[0],
                                  rows.bound[rows.count]});
    }
  });
  return out;
}

// The exact form where it applies (the same bits in fewer steps), else the
// fixed order.
//
// Always inlined, so that the sampling suites can compile it once for the
// baseline instruction set and once for AVX2 (sampling_suites.cpp).
template <typename Pixel>
[[gnu::always_inline]] inline Pixel AreaSample(const SummedAreaTable<Pixel>& table, PF_Fixed x,
                                               PF_Fixed y, PF_Fixed x_radius,
                                               PF_Fixed y_radius) {
#if defined(ORBULET_EXACT_AREA_SAMPLE)
  if constexpr (PixelTraits<Pixel>::kInteger) {
    const PrefixSums<std::uint32_t>* sums = table.NarrowSums();
    if (sums != nullptr && x_radius > 0 && y_radius > 0) {
      const AxisBox across = ClipBox(x, x_radius, table.width());
      const AxisBox down = ClipBox(y, y_radius, table.height());
      if (ExactAreaApplies<Pixel>(across, down)) {
        const Pixel out = ExactAreaSample(table, *sums, across, down);
        PrefetchLikelyNext(*sums, table.width(), table.height(),
                           TableBox{across.first, across.last + 1, down.first, down.last + 1});
        return out;
      }
    }
  }
#endif
  return OrderedAreaSample(table, x, y, x_radius, y_radius);
}

}  // namespace host
