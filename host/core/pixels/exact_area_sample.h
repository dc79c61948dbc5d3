// The area sample of a small box at an integer depth, where the weighted
// sum is exact and so may be added in any order.
//
// The fixed-order form (area_sampling.h) adds weight x rectangle sum,
// rectangle by rectangle, in double. Every weight is a multiple of 2^-16
// no larger than 1 (area_axes.h), so a column's weight times a row's is a
// multiple of 2^-32 no larger than 1, and every rectangle sum is an integer
// (summed_area_table.h). Over a box touching P pixels of channel values at
// most M, every product and partial sum of that form is a multiple of 2^-32
// no larger than M x P; while M x P x 2^32 < 2^53 each is a double holding
// its value exactly, so the form's result is the exact sum, and any other
// exact way of adding the same terms gives the same bits. This one works in
// units of 2^-32: the integer weights of the axes (at most 2^16), each
// row's rectangles weighed by their columns, then the rows by theirs. The
// divisor, the product of the axes' totals, is exact in the same units, and
// a quotient does not change when both sides are scaled by a power of two.
//
// A channel left out of the table sums to value x area, exactly, in the
// fixed-order form, which divides back to the value: here it is the value.
//
// Both axes must be boxes (a radius above zero: a linear axis clamped at an
// edge reads one pixel twice) and the sums 32-bit; anything else takes the
// fixed-order form, which gives the same bits wherever both apply.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/effect_api.h"
#include "host/core/pixels/area_axes.h"
#include "host/core/pixels/pixel_traits.h"
#include "host/core/pixels/summed_area_table.h"

namespace host {

// The most pixels a box may touch for the sum of its samples at an integer
// depth to be exact: M x P x 2^32 < 2^53, M the largest value the channel type
// holds (8 bits: 8224 pixels, 16 bits: 32).
template <typename Pixel>
inline constexpr std::int64_t kExactAreaPixels =
    ((std::int64_t{1} << 53) - 1) /
    (static_cast<std::int64_t>(std::numeric_limits<typename PixelTraits<Pixel>::Channel>::max())
     << 32);

// Whether the exact form applies to a box with these axes at this depth.
template <typename Pixel>
bool ExactAreaApplies(const AxisBox& across, const AxisBox& down) {
  if constexpr (PixelTraits<Pixel>::kInteger) {
    return std::int64_t{across.pixels()} * down.pixels() <= kExactAreaPixels<Pixel>;
  } else {
    return false;  // float sums are not integers
  }
}

// A box's axis as the exact form reads it: always three runs side by side,
// run r over the pixels bound[r] to bound[r + 1] - 1, with its weight as a
// whole double in 2^-16. A box of one or two pixels has an empty middle or
// last run, whose rectangle sums are zero: an exact zero whatever its
// weight. Worked out without branches from the box's edges, as the runs of
// BoxAxis are.
struct ExactAxis {
  std::array<A_long, 4> bound;
  std::array<double, 3> weight;
  std::int64_t total;  // in 2^-16
};

[[gnu::always_inline]] inline ExactAxis ExactAxisOf(const AxisBox& box) {
  const std::int64_t first_right = std::int64_t{box.first} * kFixedOne + kFixedHalf;
  const std::int64_t last_left = std::int64_t{box.last} * kFixedOne - kFixedHalf;
  return {{box.first, box.first + 1, std::max(box.last, box.first + 1), box.last + 1},
          {static_cast<double>(std::min(box.hi, first_right) - box.lo),
           static_cast<double>(kFixedOne),
           static_cast<double>(box.hi - std::max(box.lo, last_left))},
          box.hi - box.lo};
}

#if defined(__SSE2__)

// The weighted sums of the stored channels, in 2^-32: lane i of low, then
// of high, holding stored channel i.
struct ExactSums {
  __m128d low;   // stored channels 0 and 1
  __m128d high;  // 2 and 3
};

// The sums over both axes' three runs, from the 32-bit sums of `channels`
// (1 to 4) stored channels. Each entry loads as one vector of four values,
// the lanes past the entry's reading the next one (the table is padded at
// its end, PrefixSums::kPaddingValues); those lanes are dropped.
[[gnu::always_inline]] inline ExactSums ExactGridSum(const PrefixSums<std::uint32_t>& sums,
                                                     const ExactAxis& columns,
                                                     const ExactAxis& rows) {
  const auto channels = static_cast<std::size_t>(sums.channels());
  __m128i entry[4][4];
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
    const std::uint32_t* line = sums.Line(rows.bound[a]);
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b) {
      entry[a][b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
          line + static_cast<std::size_t>(columns.bound[b]) * channels));
    }
  }
  // A rectangle sum is below 2^21 here (kExactAreaPixels), so its 32-bit
  // difference converts as a signed value.
  __m128d low = _mm_setzero_pd();
  __m128d high = _mm_setzero_pd();
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
    __m128d row_low = _mm_setzero_pd();
    __m128d row_high = _mm_setzero_pd();
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      const __m128i rect =
          _mm_sub_epi32(_mm_sub_epi32(entry[r + 1][c + 1], entry[r + 1][c]),
                        _mm_sub_epi32(entry[r][c + 1], entry[r][c]));
      const __m128d w = _mm_set1_pd(columns.weight[c]);
      row_low = _mm_add_pd(row_low, _mm_mul_pd(_mm_cvtepi32_pd(rect), w));
      row_high = _mm_add_pd(row_high,
                            _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(rect, rect)), w));
    }
    const __m128d w = _mm_set1_pd(rows.weight[r]);
    low = _mm_add_pd(low, _mm_mul_pd(row_low, w));
    high = _mm_add_pd(high, _mm_mul_pd(row_high, w));
  }
  return {low, high};
}

// ToChannel of two averages at once: the same round half up and clamp,
// max and min standing in for its comparisons (a value not above zero,
// NaN included, gives zero).
template <typename Pixel>
__m128i ToChannels(__m128d value) {
  const __m128d shifted = _mm_add_pd(value, _mm_set1_pd(0.5));
  const __m128d clamped = _mm_min_pd(_mm_max_pd(shifted, _mm_setzero_pd()),
                                     _mm_set1_pd(PixelTraits<Pixel>::kMax));
  return _mm_cvttpd_epi32(clamped);
}

// The exact form's sample, for a box where ExactAreaApplies.
template <typename Pixel>
[[gnu::always_inline]] inline Pixel ExactAreaSample(const SummedAreaTable<Pixel>& table,
                                                    const PrefixSums<std::uint32_t>& sums,
                                                    const AxisBox& across, const AxisBox& down) {
  const ExactAxis columns = ExactAxisOf(across);
  const ExactAxis rows = ExactAxisOf(down);
  const auto [low, high] = ExactGridSum(sums, columns, rows);
  const __m128d area =
      _mm_set1_pd(static_cast<double>(columns.total) * static_cast<double>(rows.total));
  alignas(16) std::int32_t stored[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(stored),
                  _mm_unpacklo_epi64(ToChannels<Pixel>(_mm_div_pd(low, area)),
                                     ToChannels<Pixel>(_mm_div_pd(high, area))));
  PixelWord<Pixel> out;
  for (int i = 0; i < sums.channels(); ++i) out.Set(table.StoredChannel(i), stored[i]);
  for (int k = 0; k < 4 - sums.channels(); ++k) {
    const int channel = table.LeftOutChannel(k);
    out.Set(channel, ToChannel<Pixel>(static_cast<double>(table.ConstantValue(channel))));
  }
  return out.pixel();
}

#endif

}  // namespace host
