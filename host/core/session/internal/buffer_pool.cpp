#include "host/core/session/internal/buffer_pool.h"

#include <algorithm>

namespace host {

BufferPool::BufferPool(std::size_t kept_blocks) : kept_blocks_(kept_blocks) {}

LargeBuffer<std::byte> BufferPool::Take(std::size_t bytes) {
  LargeBuffer<std::byte> stale;  // freed on leaving, outside the lock
  {
    std::lock_guard lock(mutex_);
    // Room for every block out to come back, made here: Give runs in
    // destructors, where allocating is no option. Nothing has changed yet
    // when this throws.
    blocks_.reserve(std::max(kept_blocks_, std::max(peak_out_, out_ + 1)));
    ++out_;
    peak_out_ = std::max(peak_out_, out_);
    bytes_out_ += bytes;
    peak_bytes_out_ = std::max(peak_bytes_out_, bytes_out_);
    const auto found = std::find_if(blocks_.begin(), blocks_.end(),
                                    [bytes](const auto& kept) { return kept.first == bytes; });
    if (found != blocks_.end()) {
      LargeBuffer<std::byte> block = std::move(found->second);
      blocks_.erase(found);
      return block;
    }
    if (!blocks_.empty() && blocks_.size() + out_ > Limit()) {
      stale = std::move(blocks_.front().second);
      blocks_.erase(blocks_.begin());
    }
  }
  return LargeBuffer<std::byte>(bytes, Access::kReused);
}

void BufferPool::Give(LargeBuffer<std::byte> block, std::size_t bytes) noexcept {
  std::lock_guard lock(mutex_);
  if (out_ > 0) --out_;  // a block from elsewhere was never counted out
  bytes_out_ -= std::min(bytes_out_, bytes);
  // Within the room Take made, so the vector never allocates here.
  if (blocks_.size() < Limit() && blocks_.size() < blocks_.capacity()) {
    blocks_.emplace_back(bytes, std::move(block));
  }
  // else the block is freed here, on leaving
}

void BufferPool::RestartPeak() {
  std::lock_guard lock(mutex_);
  peak_bytes_out_ = bytes_out_;
}

std::size_t BufferPool::peak_bytes_out() const {
  std::lock_guard lock(mutex_);
  return peak_bytes_out_;
}

std::size_t BufferPool::kept() const {
  std::lock_guard lock(mutex_);
  return blocks_.size();
}

}  // namespace host
