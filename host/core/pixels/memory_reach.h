// How much memory this process may still take, by every measure the system
// applies to it: the address-space limit (ulimit -v), the data limit
// (ulimit -d), its control group's memory limit and the memory the system
// has available. Each is read as what is left of it now, so what the process
// already holds (its libraries, a decoded layer) is not counted twice. The
// physical memory alone says little: a container, a batch scheduler's task
// or a shell's ulimit stops a process long before the machine runs out, and
// then with a bare allocation failure in the middle of a render.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

struct MemoryLimit {
  // What the limit counts: every mapping, also the reserved and never
  // touched (thread stacks, the allocator's arenas); private writable
  // mappings; or the pages really used.
  enum class Counts { kAddressSpace, kData, kResident };
  Counts counts = Counts::kResident;
  std::uint64_t left = 0;  // bytes
  // For a message: "the address-space limit (ulimit -v, 2.0 GiB with 312
  // MiB already mapped)".
  std::string text;
};

// Every limit the system sets on this process now (none where it offers no
// such measure).
std::vector<MemoryLimit> ReadMemoryLimits();

// The smallest of what the limits leave; nullopt when none says.
std::optional<std::uint64_t> MemoryWithinReach(const std::vector<MemoryLimit>& limits);
inline std::optional<std::uint64_t> MemoryWithinReach() {
  return MemoryWithinReach(ReadMemoryLimits());
}

// The first limit of `limits` that leaves less than `bytes` (counted as
// `counts` measures it: the resident figure for kResident, the larger ones
// for the others); null when all leave enough.
const MemoryLimit* LimitShortOf(const std::vector<MemoryLimit>& limits, std::uint64_t resident,
                                std::uint64_t data, std::uint64_t address_space);

// Memory that the limits above do not leave: worth another try (another
// machine, fewer jobs, a raised limit), unlike a layer no machine can hold.
class MemoryShortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws MemoryShortError "<what> needs 7.2 GiB, more than the 2.0 GiB that
// <the limit> leaves" when a block of `bytes` would not fit now.
void CheckAllocationFits(std::uint64_t bytes, const std::string& what);

// "312 MiB", "7.2 GiB": sizes for messages.
std::string MemoryText(std::uint64_t bytes);

}  // namespace host
