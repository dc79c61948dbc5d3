#include "host/tbb_runner/tbb_parallel_for.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>


namespace host {
namespace {

class TbbParallelFor final : public ParallelFor {
 public:
  explicit TbbParallelFor(int threads) : threads_(threads), arena_(threads) {
    arena_.initialize();
  }

  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    if (begin >= end) return;
    // Several threads may enter the same arena at once; each waits for its
    // own parallel_for only.
    arena_.execute([&] {
      tbb::parallel_for(tbb::blocked_range<A_long>(begin, end),
                        [&](const tbb::blocked_range<A_long>& rows) {
                          body(rows.begin(), rows.end());
                        });
    });
  }

  int Threads() const override { return threads_; }

 private:
  int threads_;
  mutable tbb::task_arena arena_;
};

}  // namespace

std::unique_ptr<ParallelFor> MakeTbbParallelFor(int threads) {
  threads = ResolveThreadCount(threads);
  if (threads == 1) return MakeParallelFor(1);
  return std::make_unique<TbbParallelFor>(threads);
}

}  // namespace host
