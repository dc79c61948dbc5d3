// Storage for large blocks: left uninitialised (the writer fills every
// element) and, for a table read at scattered places, backed by huge pages
// where the system allows, since a sampler reading a table of tens of
// megabytes at random places otherwise spends much of its time on address
// translation misses. Blocks read and written row by row (frame buffers)
// take ordinary pages: on some virtual machines a huge page costs several
// times as much to touch first as the ordinary pages it replaces, and a
// streaming pass gains little from it.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace host {

// How a block is read: whether huge pages pay.
enum class Access { kScattered, kStreamed };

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
