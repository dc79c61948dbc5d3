#include "host/core/pixels/large_buffer.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace host::large_buffer_detail {
namespace {

// Huge pages are 2 MiB on the common systems; a block of at least that size
// starts at such a boundary so that the system can back it with them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

Block Allocate(std::size_t bytes, Access access) {
  if (bytes == 0) bytes = 1;
  if (bytes < kHugePage || access == Access::kStreamed) {
    const Release small;
    return Block(::operator new(bytes, std::align_val_t{small.alignment}), small);
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = ::operator new(rounded, std::align_val_t{kHugePage});
#ifdef __linux__
  // Only advice: without huge pages the block works the same, just slower.
  madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return Block(block, Release{kHugePage});
}

void Release::operator()(void* block) const {
  ::operator delete(block, std::align_val_t{alignment});
}

}  // namespace host::large_buffer_detail
