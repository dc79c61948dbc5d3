/*
 * Chooses the runner for a thread count: an inline loop for one thread, the thread pool for more.
 */
#include "host/core/pixels/parallel_for.h"

#include "host/core/pixels/usable_cores.h"

namespace host {
namespace {

class SerialFor final : public ParallelFor {
 public:
  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    // An empty or reversed range, such as 5 to 2, never reaches body.
    if (begin < end) body(begin, end);
  }
  int Threads() const override { return 1; }
};

}  // namespace

int ResolveThreadCount(int threads) {
  if (threads > 0) return threads;
  return UsableCores();
}

std::unique_ptr<ParallelFor> MakeParallelFor(int threads) {
  // Resolved first, so that 0 on a single usable core also gets the serial runner.
  threads = ResolveThreadCount(threads);
  if (threads == 1) return std::make_unique<SerialFor>();
  return MakeThreadPoolParallelFor(threads);
}

std::unique_ptr<ParallelFor> MakeDefaultParallelFor() {
  return MakeParallelFor(0);
}

}  // namespace host
