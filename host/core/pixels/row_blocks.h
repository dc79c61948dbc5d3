// The rows of one ForRows call, handed out in blocks from an atomic counter
// to whichever threads take part: each block runs once, on the thread that
// took it. The first exception a block throws is kept and no further block
// is handed out, so the call can rethrow it once every taker has left.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

#include "host/core/pixels/parallel_for.h"

namespace host {

class RowBlocks {
 public:
  RowBlocks(const RowBody& body, std::int64_t begin, std::int64_t end, std::int64_t grain)
      : body_(body), end_(end), grain_(std::max<std::int64_t>(1, grain)), next_(begin) {}

  // Runs blocks until none is left; never throws.
  void Run() {
    for (;;) {
      const std::int64_t first = next_.fetch_add(grain_);
      if (first >= end_) return;
      const std::int64_t last = std::min(first + grain_, end_);
      try {
        body_(static_cast<A_long>(first), static_cast<A_long>(last));
      } catch (...) {
        std::lock_guard<std::mutex> lock(error_mutex_);
        if (!error_) error_ = std::current_exception();
        next_.store(end_);
      }
    }
  }

  bool Exhausted() const { return next_.load() >= end_; }
  // Rows not yet handed out.
  std::int64_t Left() const { return std::max<std::int64_t>(0, end_ - next_.load()); }

  // Only once every thread that took part has left Run.
  void RethrowFailure() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  const RowBody& body_;
  const std::int64_t end_;
  const std::int64_t grain_;
  std::atomic<std::int64_t> next_;
  std::mutex error_mutex_;
  std::exception_ptr error_;
};

}  // namespace host
