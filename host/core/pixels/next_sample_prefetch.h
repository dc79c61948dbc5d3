// A cache hint for the area sampler. The module samples once per covered
// pixel, row by row, and between two samples it shades the pixel, which is
// work enough to hide a trip to memory but not to overlap with the next
// sample's reads, since those only start when the next call comes. Along a
// row the sampled box moves smoothly, so each call asks for the table lines
// that the same thread's next box would read were it to move as this one
// did (three lines around each of its top and bottom edges, at its left and
// right entries). It asks after its own sample, so that the hints do not
// queue ahead of the reads the sample waits for. Only a hint: what a sample
// reads and returns is the same whether the lines were fetched or not.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstddef>

#include "sdk/effect_api.h"
#include "host/core/pixels/summed_area_table.h"

namespace host {

// The outer bounds of a sample's box in table terms: entry columns left and
// right, table lines top and bottom.
struct TableBox {
  A_long left, right, top, bottom;
};

// Inlined into the sampler: a call of its own cost a sample a fifth of the
// hint's instructions.
template <typename Sum>
[[gnu::always_inline]] inline void PrefetchLikelyNext(const PrefixSums<Sum>& sums, A_long width,
                                                      A_long height, const TableBox& box) {
  // Each thread's last box, with the table it was on; a jump (a new row, a
  // new blob) says nothing about the next one.
  struct Last {
    const void* sums = nullptr;
    TableBox box{};
  };
  thread_local Last last;
  const Last before = last;
  last = Last{&sums, box};
  constexpr A_long kLargestStep = 48;
  if (before.sums != &sums || std::abs(box.left - before.box.left) >= kLargestStep ||
      std::abs(box.top - before.box.top) >= kLargestStep || height < 2) {
    return;
  }
  const auto ahead = [](A_long now, A_long earlier, A_long low, A_long high) {
    return std::clamp<A_long>(2 * now - earlier, low, high);
  };
  const auto channels = static_cast<std::size_t>(sums.channels());
  const std::size_t left = static_cast<std::size_t>(ahead(box.left, before.box.left, 0, width)) * channels;
  const std::size_t right = static_cast<std::size_t>(ahead(box.right, before.box.right, 0, width)) * channels;
  // The line on each side of an edge too, kept inside the table by keeping
  // the edge one line away from its ends.
  const std::size_t stride = sums.Stride();
  for (const A_long edge : {ahead(box.top, before.box.top, 1, height - 1),
                            ahead(box.bottom, before.box.bottom, 1, height - 1)}) {
    const Sum* line = sums.Line(edge - 1);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i, line += stride) {
      __builtin_prefetch(line + left);
      __builtin_prefetch(line + right);
    }
  }
}

}  // namespace host
