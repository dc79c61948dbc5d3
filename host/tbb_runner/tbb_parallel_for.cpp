#include "host/tbb_runner/tbb_parallel_for.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <thread>


namespace host {
namespace {

class TbbParallelFor final : public ParallelFor {
 public:
  explicit TbbParallelFor(int threads) : threads_(threads), arena_(threads) {
    arena_.initialize();
    StartWorkers();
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
  // oneTBB starts its workers when work first needs them and ends the
  // process when one cannot start. Starting them here, before any frame has
  // taken its memory, leaves that to the moment the caller checked that the
  // threads can start: each of `threads_` tasks waits, briefly, for all of
  // them to run at once, so every worker is called up.
  void StartWorkers() {
    std::atomic<int> arrived{0};
    arena_.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, threads_, 1),
          [&](const tbb::blocked_range<int>&) {
            arrived.fetch_add(1);
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            while (arrived.load() < threads_ && std::chrono::steady_clock::now() < give_up) {
              std::this_thread::yield();
            }
          },
          tbb::simple_partitioner());
    });
  }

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
