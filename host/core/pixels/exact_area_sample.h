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
#include <cstring>
#include <limits>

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

#if defined(__GNUC__)
// The exact form works on one vector of the four values of a table entry
// (GCC's vector extensions): two SSE2 registers on the baseline instruction
// set, one AVX2 register where the sampler is compiled for it
// (sampling_suites.cpp). Every operation is exact here, so both give the
// same bits.
#define ORBULET_EXACT_AREA_SAMPLE 1

using EntryValues = std::uint32_t __attribute__((vector_size(16)));
using EntryInts = std::int32_t __attribute__((vector_size(16)));
using EntrySums = double __attribute__((vector_size(32)));

// The weighted sums of the stored channels, in 2^-32 (lane i: stored
// channel i), over both axes' three runs, from the 32-bit sums of
// `channels` (1 to 4) stored channels. Each entry loads as one vector of
// four values, the lanes past the entry's reading the next one (the table
// is padded at its end, PrefixSums::kPaddingValues); those lanes are
// dropped. (A vector of four doubles goes by reference: passed by value it
// would take another register convention on each instruction set.)
[[gnu::always_inline]] inline void ExactGridSum(const PrefixSums<std::uint32_t>& sums,
                                                const ExactAxis& columns, const ExactAxis& rows,
                                                EntrySums& sum) {
  const auto channels = static_cast<std::size_t>(sums.channels());
  EntryValues entry[4][4];
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
    const std::uint32_t* line = sums.Line(rows.bound[a]);
#pragma GCC unroll 4
    for (int b = 0; b < 4; ++b) {
      std::memcpy(&entry[a][b], line + static_cast<std::size_t>(columns.bound[b]) * channels,
                  sizeof(EntryValues));
    }
  }
  // A rectangle sum is below 2^21 here (kExactAreaPixels), so its 32-bit
  // difference converts as a signed value.
  sum = EntrySums{};
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
    EntrySums row{};
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      const EntryValues rect =
          (entry[r + 1][c + 1] - entry[r + 1][c]) - (entry[r][c + 1] - entry[r][c]);
      row += __builtin_convertvector(reinterpret_cast<const EntryInts&>(rect), EntrySums) *
             columns.weight[c];
    }
    sum += row * rows.weight[r];
  }
}

// ToChannel of the four averages at once: the same round half up and clamp
// (a value not above zero, NaN included, gives zero).
template <typename Pixel>
[[gnu::always_inline]] inline EntryInts ToChannels(const EntrySums& value) {
  constexpr EntrySums kZero{};
  const EntrySums shifted = value + 0.5;
  const EntrySums above_zero = shifted > kZero ? shifted : kZero;
  const EntrySums kMax = kZero + PixelTraits<Pixel>::kMax;
  return __builtin_convertvector(above_zero < kMax ? above_zero : kMax, EntryInts);
}

// The exact form's sample, for a box where ExactAreaApplies.
template <typename Pixel>
[[gnu::always_inline]] inline Pixel ExactAreaSample(const SummedAreaTable<Pixel>& table,
                                                    const PrefixSums<std::uint32_t>& sums,
                                                    const AxisBox& across, const AxisBox& down) {
  const ExactAxis columns = ExactAxisOf(across);
  const ExactAxis rows = ExactAxisOf(down);
  const double area = static_cast<double>(columns.total) * static_cast<double>(rows.total);
  EntrySums sum;
  ExactGridSum(sums, columns, rows, sum);
  const EntryInts stored = ToChannels<Pixel>(sum / area);
  PixelWord<Pixel> out;
  for (int i = 0; i < sums.channels(); ++i) {
    out.Set(table.StoredChannel(i), static_cast<std::uint32_t>(stored[i]));
  }
  for (int k = 0; k < 4 - sums.channels(); ++k) {
    const int channel = table.LeftOutChannel(k);
    out.Set(channel, ToChannel<Pixel>(static_cast<double>(table.ConstantValue(channel))));
  }
  return out.pixel();
}

#endif

}  // namespace host
