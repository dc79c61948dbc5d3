// Frame-sized pixel buffers kept for reuse. Every frame needs the same few
// buffers (the call's copy of the input, the output, the frame, the module's
// field); taking them from the last frame's instead of fresh memory spares
// the system's zeroing of every new page and the page faults of the first
// touch. One pool per session; any thread may take and give back at once,
// so frames rendering side by side share it.
//
// The pool keeps as many blocks as were ever out at once, and at least
// `kept_blocks`: a render with many frames in flight reuses all of their
// buffers rather than freeing most of them, which costs every next frame
// fresh pages and, in a process of many threads, the system's flushing of
// every core's address translations on each free. It never holds more than
// the render once had in use.
//
// A given-back block keeps its last contents: whoever takes one sets every
// byte that is read later.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "host/core/pixels/large_buffer.h"

namespace host {

class BufferPool {
 public:
  // At most the larger of `kept_blocks` and the most blocks ever out at
  // once wait for reuse (the limit); more given back are freed.
  explicit BufferPool(std::size_t kept_blocks = kDefaultKeptBlocks);
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // A block of exactly `bytes` bytes given back earlier, else a fresh one;
  // then a kept block of another size is freed if kept and out blocks
  // together would pass the limit.
  LargeBuffer<std::byte> Take(std::size_t bytes);
  // Never allocates (it runs as worlds are destroyed): the room for the
  // block was made when it was taken.
  void Give(LargeBuffer<std::byte> block, std::size_t bytes) noexcept;
  std::size_t kept() const;
  // The most bytes out at once since the pool began or RestartPeak: what
  // the frames in flight really held, against which a render's memory
  // estimate is checked.
  std::size_t peak_bytes_out() const;
  void RestartPeak();

  // Four frames' buffers in flight, four buffers each.
  static constexpr std::size_t kDefaultKeptBlocks = 16;

 private:
  std::size_t Limit() const { return std::max(kept_blocks_, peak_out_); }

  const std::size_t kept_blocks_;
  std::size_t out_ = 0;       // taken and not yet given back
  std::size_t peak_out_ = 0;  // the most ever out at once
  std::size_t bytes_out_ = 0;
  std::size_t peak_bytes_out_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::size_t, LargeBuffer<std::byte>>> blocks_;  // by size
};

}  // namespace host
