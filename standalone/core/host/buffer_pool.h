// Frame-sized pixel buffers kept for reuse. Every frame needs the same few
// buffers (the call's copy of the input, the output, the frame, the module's
// field); taking them from the last frame's instead of fresh memory spares
// the system's zeroing of every new page and the page faults of the first
// touch. One pool per session; any thread may take and give back at once,
// so frames rendering side by side share it.
//
// A given-back block keeps its last contents: whoever takes one sets every
// byte that is read later.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "standalone/core/pixels/large_buffer.h"

namespace standalone {

class BufferPool {
 public:
  // At most `kept_blocks` blocks wait for reuse; more given back are freed,
  // so the pool never holds more than a few frames' worth.
  explicit BufferPool(std::size_t kept_blocks = kDefaultKeptBlocks);
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // A block of exactly `bytes` bytes given back earlier, else a fresh one.
  LargeBuffer<std::byte> Take(std::size_t bytes);
  void Give(LargeBuffer<std::byte> block, std::size_t bytes);
  std::size_t kept() const;

  // Four frames' buffers in flight, four buffers each.
  static constexpr std::size_t kDefaultKeptBlocks = 16;

 private:
  const std::size_t kept_blocks_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::size_t, LargeBuffer<std::byte>>> blocks_;  // by size
};

}  // namespace standalone
