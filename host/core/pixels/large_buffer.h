// Storage for large blocks: left uninitialised (the writer fills every
// element) and backed by huge pages where the system allows, for
// - a table read at scattered places: a sampler reading a table of tens of
//   megabytes at random places otherwise spends much of its time on
//   address translation misses;
// - frame buffers that a pool hands from frame to frame: their first touch
//   faults in one page per 2 MiB instead of 512, and since the pool keeps
//   them, the (on some virtual machines dearer) first touch of a huge page
//   is paid once per render, not per frame. Measured on 30 and 150 frame
//   renders: less system time and wall time than with ordinary pages.
// - a block filled once on the thread every other one waits for (an input
//   layer's inflated rows): faulting in 4 KiB pages costs that thread a few
//   milliseconds per 8 MB on the virtual machines measured.
// A block used once and streamed through takes ordinary pages.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace host {

// How a block is used: whether huge pages pay.
enum class Access { kScattered, kReused, kFilledOnce, kStreamed };

namespace large_buffer_detail {
struct Release {
  std::size_t alignment = alignof(std::max_align_t);  // as allocated
  void operator()(void* block) const;
};
using Block = std::unique_ptr<void, Release>;
// At least `bytes` bytes (at least one), aligned for any element type.
Block Allocate(std::size_t bytes, Access access);
}  // namespace large_buffer_detail

template <typename T>
class LargeBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements are left uninitialised and never destroyed");

 public:
  LargeBuffer() = default;
  LargeBuffer(std::size_t count, Access access)
      : block_(large_buffer_detail::Allocate(count * sizeof(T), access)) {}

  T* data() { return static_cast<T*>(block_.get()); }
  const T* data() const { return static_cast<const T*>(block_.get()); }

 private:
  large_buffer_detail::Block block_;
};

}  // namespace host
