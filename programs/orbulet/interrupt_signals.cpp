#include "programs/orbulet/interrupt_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace cli {
namespace {

// Process-wide by nature: a signal handler can reach nothing else.
std::atomic<int> g_signal{0};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

// Enough for two files (frame and field) of each of the most jobs a render runs.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kPathBytes = 4096;
enum SlotState : int { kFree, kFilling, kReady };
struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};
std::array<Slot, kSlots> g_slots;

void OnSignal(int signal) {
  int expected = 0;
  if (g_signal.compare_exchange_strong(expected, signal)) {
    return;  // the first: the render winds down by itself
  }
  // The second: only async-signal-safe calls from here on.
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kReady) ::unlink(slot.path);
  }
  static const char kMessage[] = "orbulet: interrupted again, exiting at once\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(128 + signal);
}

}  // namespace

InterruptSignals::InterruptSignals() {
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_previous_int);
  sigaction(SIGTERM, &action, &g_previous_term);
}

InterruptSignals::~InterruptSignals() {
  sigaction(SIGINT, &g_previous_int, nullptr);
  sigaction(SIGTERM, &g_previous_term, nullptr);
}

bool InterruptSignals::Requested() { return g_signal.load() != 0; }
int InterruptSignals::Signal() { return g_signal.load(); }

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

}  // namespace cli
