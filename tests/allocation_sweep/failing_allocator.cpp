/*
 * Replaces the program's global operator new and delete so that one chosen allocation fails. Arm
 * restarts the count and picks the number to fail, each request made while armed takes the next
 * number, and Disarm stops this and returns how many were made. The throwing forms turn a null
 * from Allocate into bad_alloc, while the nothrow forms return it.
 */
#include "tests/allocation_sweep/failing_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace sweep {
namespace {

// Atomic because any thread of the program may allocate while a sweep is running.
std::atomic<bool> armed{false};
std::atomic<std::int64_t> counted{0};
std::atomic<std::int64_t> fail_at_count{0};

// False when this allocation is the one to fail.
bool MayAllocate() {
  if (!armed.load(std::memory_order_relaxed)) return true;
  // fetch_add returns the old count, so numbering starts at 1 and no two threads share a number.
  // Later requests succeed again.
  const std::int64_t n = counted.fetch_add(1) + 1;
  return n != fail_at_count.load(std::memory_order_relaxed);
}

void* Allocate(std::size_t bytes, std::size_t alignment) {
  if (!MayAllocate()) return nullptr;
  // malloc(0) may return null, which would pass for a failure.
  if (bytes == 0) bytes = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(bytes);
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 128.
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded);
}

}  // namespace

void Arm(std::int64_t fail_at) {
  counted = 0;
  fail_at_count = fail_at;
  // Set last, so that counting starts with the new target in place.
  armed = true;
}

// A result below the armed number means the failure was never reached: 4 after Arm(5).
std::int64_t Disarm() {
  armed = false;
  return counted.load();
}

}  // namespace sweep

void* operator new(std::size_t bytes) {
  if (void* block = sweep::Allocate(bytes, 0)) return block;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  if (void* block = sweep::Allocate(bytes, static_cast<std::size_t>(alignment))) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return ::operator new(bytes, alignment);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return sweep::Allocate(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return sweep::Allocate(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return sweep::Allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return sweep::Allocate(bytes, static_cast<std::size_t>(alignment));
}
// Blocks from malloc and aligned_alloc are both released by free, so every form below can ignore
// size and alignment.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
