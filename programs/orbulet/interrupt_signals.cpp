#include "programs/orbulet/interrupt_signals.h"

#include <unistd.h>

#include <atomic>

#include "host/files/temporary_files.h"
#include "host/image_io/child_process.h"

namespace cli {
namespace {

// Process-wide by nature: a signal handler can reach nothing else.
std::atomic<int> g_signal{0};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};
struct sigaction g_previous_hup {};

void OnSignal(int signal) {
  // A closed terminal or ssh session: the same clean stop as SIGTERM.
  if (signal == SIGHUP) signal = SIGTERM;
  int expected = 0;
  if (g_signal.compare_exchange_strong(expected, signal)) {
    return;  // the first: the render winds down by itself
  }
  // The second: only async-signal-safe calls from here on.
  host::StopChildProcesses();
  host::RemoveTemporaryFiles();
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
  sigaction(SIGHUP, &action, &g_previous_hup);
}

InterruptSignals::~InterruptSignals() {
  sigaction(SIGINT, &g_previous_int, nullptr);
  sigaction(SIGTERM, &g_previous_term, nullptr);
  sigaction(SIGHUP, &g_previous_hup, nullptr);
}

bool InterruptSignals::Requested() { return g_signal.load() != 0; }
int InterruptSignals::Signal() { return g_signal.load(); }

}  // namespace cli
