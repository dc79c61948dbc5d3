#include "host/image_io/deflate_state.h"

#include <sys/mman.h>

#include <array>
#include <new>

namespace host {
namespace {

// The level-1 hash table's slots.
constexpr unsigned kSlotBits = 13;
constexpr std::uint32_t kSlotMask = (std::uint32_t{1} << kSlotBits) - 1;
// The compressor hashes address bits from here up.
constexpr unsigned kHashedShift = 16;
// The hash is linear over xor and the hashed word's 15 lowest bits alone
// reach every slot, so any higher bits can be completed to any slot by
// choosing address bits 16 to 30.
constexpr unsigned kLowBits = 15;
constexpr std::size_t kStateBytes = sizeof(isal_zstream);
// Address blocks of 2 GiB tried, from the one the system picks downwards.
constexpr std::uintptr_t kBlocksTried = 64;

std::uint32_t Crc32c(std::uint32_t word) {
  std::uint32_t crc = word;
  for (int bit = 0; bit < 32; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
  return crc;
}

// For each slot, low bits whose hash alone is that slot.
const std::array<std::uint16_t, kSlotMask + 1>& LowBitsOfSlot() {
  static const auto table = [] {
    std::array<std::uint16_t, kSlotMask + 1> low_of{};
    std::array<bool, kSlotMask + 1> found{};
    for (std::uint32_t low = 0; low < (std::uint32_t{1} << kLowBits); ++low) {
      const std::uint32_t slot = DeflateHashSlot(low);
      if (!found[slot]) low_of[slot] = static_cast<std::uint16_t>(low);
      found[slot] = true;
    }
    return low_of;
  }();
  return table;
}

void* MapState(void* at, int flags) {
  return mmap(at, kStateBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

}  // namespace

std::uint32_t DeflateHashSlot(std::uint32_t word) { return Crc32c(word) & kSlotMask; }

std::uint32_t DeflateHashSlotOf(const void* address) {
  return DeflateHashSlot(
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) >> kHashedShift));
}

std::uint32_t DeflateHashSlotOfStart(const unsigned char* input, std::size_t size) {
  std::uint32_t word = 0;
  for (std::size_t i = 2; i < 6 && i < size; ++i) word |= std::uint32_t{input[i]} << (8 * (i - 2));
  return DeflateHashSlot(word);
}

DeflateState::DeflateState(std::uint32_t slot) {
  void* const probe = MapState(nullptr, 0);
  if (probe == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t near = reinterpret_cast<std::uintptr_t>(probe) >> (kHashedShift + kLowBits);
  for (std::uintptr_t step = 0; step < kBlocksTried && step < near; ++step) {
    const std::uintptr_t high = near - step;
    const std::uint32_t high_slot = DeflateHashSlot(static_cast<std::uint32_t>(high << kLowBits));
    const std::uintptr_t low = LowBitsOfSlot()[(slot ^ high_slot) & kSlotMask];
    void* const wanted = reinterpret_cast<void*>(((high << kLowBits) | low) << kHashedShift);
    void* const got = MapState(wanted, MAP_FIXED_NOREPLACE);
    if (got == wanted) {
      munmap(probe, kStateBytes);
      stream_ = static_cast<isal_zstream*>(got);
      return;
    }
    // A kernel older than the flag takes the address as a hint only.
    if (got != MAP_FAILED) munmap(got, kStateBytes);
  }
  stream_ = static_cast<isal_zstream*>(probe);
}

DeflateState::~DeflateState() { munmap(stream_, kStateBytes); }

}  // namespace host
