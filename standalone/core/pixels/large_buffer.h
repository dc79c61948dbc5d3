// Storage for large tables that are written once and then read at scattered
// places: left uninitialised (the writer fills every element) and, where the
// system allows, backed by huge pages, since a sampler reading a table of
// tens of megabytes at random places otherwise spends much of its time on
// address translation misses.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace standalone {

namespace large_buffer_detail {
struct Release {
  std::size_t alignment = alignof(std::max_align_t);  // as allocated
  void operator()(void* block) const;
};
using Block = std::unique_ptr<void, Release>;
// At least `bytes` bytes (at least one), aligned for any element type.
Block Allocate(std::size_t bytes);
}  // namespace large_buffer_detail

template <typename T>
class LargeBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements are left uninitialised and never destroyed");

 public:
  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t count)
      : block_(large_buffer_detail::Allocate(count * sizeof(T))) {}

  T* data() { return static_cast<T*>(block_.get()); }
  const T* data() const { return static_cast<const T*>(block_.get()); }

 private:
  large_buffer_detail::Block block_;
};

}  // namespace standalone
