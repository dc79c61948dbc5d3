#include "host/files/temporary_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace host {
namespace {

// Enough for two files (frame and field) of each of the most jobs a render runs.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kPathBytes = 4096;
enum SlotState : int { kFree, kFilling, kReady };
struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};
// Process-wide by nature: a signal handler can reach nothing else.
std::array<Slot, kSlots> g_slots;

}  // namespace

TemporaryFileSlot::TemporaryFileSlot(const char* path) {
  if (std::strlen(path) >= kPathBytes) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::strcpy(g_slots[i].path, path);
      g_slots[i].state.store(kReady);
      index_ = static_cast<int>(i);
      return;
    }
  }
}

TemporaryFileSlot::~TemporaryFileSlot() {
  if (index_ >= 0) g_slots[static_cast<std::size_t>(index_)].state.store(kFree);
}

void RemoveTemporaryFiles() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kReady) ::unlink(slot.path);
  }
}

}  // namespace host
