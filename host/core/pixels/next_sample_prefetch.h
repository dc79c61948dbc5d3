// A cache hint for the area sampler. The module samples once per covered
// pixel, row by row, and between two samples it shades the pixel, which is
// work enough to hide a trip to memory but not to overlap with the next
// sample's reads, since those only start when the next call comes. Along a
// row the sampled box moves smoothly, so each call asks for the table lines
// that the same thread's next box would read were it to move as this one
// did (three lines around each of its top and bottom edges, at its left and
// right entries). Only a hint: what a sample reads and returns is the same
// whether the lines were fetched or not.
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

template <typename Sum>
void PrefetchLikelyNext(const PrefixSums<Sum>& sums, A_long width, A_long height,
                        const TableBox& box) {
  // Each thread's last box, with the table it was on; a jump (a new row, a
  // new blob) says nothing about the next one.
  struct Last {
    const void* sums = nullptr;
    TableBox box{};
  };
  thread_local Last last;
  constexpr A_long kLargestStep = 48;
  if (last.sums == &sums && std::abs(box.left - last.box.left) < kLargestStep &&
      std::abs(box.top - last.box.top) < kLargestStep) {
    const auto ahead = [](A_long now, A_long before, A_long limit) {
      return std::clamp<A_long>(2 * now - before, 0, limit);
    };
    const auto channels = static_cast<std::size_t>(sums.channels());
    const std::size_t left = static_cast<std::size_t>(ahead(box.left, last.box.left, width)) * channels;
    const std::size_t right = static_cast<std::size_t>(ahead(box.right, last.box.right, width)) * channels;
    const A_long top = ahead(box.top, last.box.top, height);
    const A_long bottom = ahead(box.bottom, last.box.bottom, height);
    for (const A_long line : {top - 1, top, top + 1, bottom - 1, bottom, bottom + 1}) {
      const Sum* at = sums.Line(std::clamp<A_long>(line, 0, height));
      __builtin_prefetch(at + left);
      __builtin_prefetch(at + right);
    }
  }
  last = Last{&sums, box};
}

}  // namespace host
