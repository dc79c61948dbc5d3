// The one iteration behind Iterate8, Iterate16 and IterateFloat (iterate.h
// describes the behaviour).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>

#include "sdk/effect_api.h"
#include "host/core/session/call_context.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/pixel_traits.h"

namespace host {
namespace iterate_detail {

// Progress reports per iteration when rows are plentiful: often enough for a
// responsive cancel, rare enough that the pause at each chunk's end is small.
constexpr A_long kProgressReports = 32;
// Rows per thread in a chunk at least, so every thread has a few rows to
// balance over before the chunk ends.
constexpr A_long kMinRowsPerThread = 8;

inline bool Inside(const PF_LRect& area, const PF_EffectWorld& world) {
  return area.left >= 0 && area.top >= 0 && area.right <= world.width &&
         area.bottom <= world.height;
}

// The failure of the lowest row so far. Rows below it in the image (higher
// y) need not run; rows above it still must, since one of them may fail too
// and would come first in a serial loop.
class FirstError {
 public:
  void Report(A_long row, PF_Err err) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (row < first_row_.load(std::memory_order_relaxed)) {
      err_ = err;
      first_row_.store(row, std::memory_order_relaxed);
    }
  }
  bool Skips(A_long row) const {
    return row > first_row_.load(std::memory_order_relaxed);
  }
  bool Failed() const {
    return first_row_.load(std::memory_order_relaxed) != kNone;
  }
  PF_Err Result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }

 private:
  static constexpr A_long kNone = std::numeric_limits<A_long>::max();
  mutable std::mutex mutex_;
  PF_Err err_ = PF_Err_NONE;
  std::atomic<A_long> first_row_{kNone};
};

// One row's calls, given plain values: the callee may write any memory, so
// whatever the loop reads from a struct or a capture would be read again for
// every pixel. The source or no source is decided once per row, so the loop
// over the pixels does only what every call needs: its input and the call.
template <typename Pixel, typename PixelFunc>
PF_Err IterateRow(PixelFunc pix_fn, void* refcon, A_long left, A_long count, A_long y,
                  Pixel* in, Pixel* out) {
  PF_Err err = PF_Err_NONE;
  if (in != nullptr) {
    for (A_long i = 0; i < count && err == PF_Err_NONE; ++i) {
      err = pix_fn(refcon, left + i, y, in + i, out + i);
    }
  } else {
    for (A_long i = 0; i < count && err == PF_Err_NONE; ++i) {
      Pixel copy = out[i];
      err = pix_fn(refcon, left + i, y, &copy, out + i);
    }
  }
  return err;
}

template <typename Pixel, typename PixelFunc>
PF_Err IterateRowsUnguarded(PF_InData* in_data, A_long progress_base,
                            A_long progress_final, PF_EffectWorld* src,
                            const PF_LRect* area, void* refcon,
                            PixelFunc pix_fn, PF_EffectWorld* dst) {
  if (in_data == nullptr || pix_fn == nullptr || dst == nullptr ||
      dst->data == nullptr || (src != nullptr && src->data == nullptr)) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  const PF_LRect rect = area ? *area : PF_LRect{0, 0, dst->width, dst->height};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return PF_Err_NONE;
  if (!Inside(rect, *dst) || (src != nullptr && !Inside(rect, *src))) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }

  const ParallelFor* parallel =
      in_data->effect_ref ? ContextOf(in_data->effect_ref).parallel : nullptr;
  const int threads = parallel ? parallel->Threads() : 1;

  FirstError error;
  const RowBody rows = [&](A_long first, A_long last) {
    for (A_long y = first; y < last && !error.Skips(y); ++y) {
      const PF_Err err = IterateRow<Pixel>(pix_fn, refcon, rect.left, rect.right - rect.left, y,
                                           src ? PixelAt<Pixel>(*src, rect.left, y) : nullptr,
                                           PixelAt<Pixel>(*dst, rect.left, y));
      if (err != PF_Err_NONE) error.Report(y, err);
    }
  };

  const std::int64_t total = std::int64_t{rect.bottom} - rect.top;
  const A_long chunk = static_cast<A_long>(std::max<std::int64_t>(
      {1, (total + kProgressReports - 1) / kProgressReports,
       std::int64_t{threads} * kMinRowsPerThread}));
  for (A_long first = rect.top; first < rect.bottom;) {
    const A_long last = static_cast<A_long>(
        std::min<std::int64_t>(std::int64_t{first} + chunk, rect.bottom));
    if (parallel) {
      parallel->ForRows(first, last, rows);
    } else {
      rows(first, last);
    }
    if (error.Failed()) return error.Result();
    first = last;
    if (in_data->inter.progress) {
      const std::int64_t done = std::int64_t{first} - rect.top;
      const auto current = static_cast<A_long>(
          progress_base +
          (std::int64_t{progress_final} - progress_base) * done / total);
      const PF_Err err =
          in_data->inter.progress(in_data->effect_ref, current, progress_final);
      if (err != PF_Err_NONE) return err;
    }
  }
  return PF_Err_NONE;
}

// Nothing may unwind into the module through a host callback: running out of
// memory becomes its error code, anything else an internal error.
template <typename Pixel, typename PixelFunc>
PF_Err IterateRows(PF_InData* in_data, A_long progress_base,
                   A_long progress_final, PF_EffectWorld* src,
                   const PF_LRect* area, void* refcon, PixelFunc pix_fn,
                   PF_EffectWorld* dst) {
  try {
    return IterateRowsUnguarded<Pixel>(in_data, progress_base, progress_final,
                                       src, area, refcon, pix_fn, dst);
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

}  // namespace iterate_detail
}  // namespace host
