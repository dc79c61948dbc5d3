// A fixed pool of std::threads serving a queue of row jobs (row_jobs.h).
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/row_jobs.h"

namespace host {
namespace {

class ThreadPoolParallelFor final : public ParallelFor {
 public:
  // The vector is sized before any thread starts, so that growing it cannot
  // fail while threads run; a thread that cannot start stops and joins those
  // that did, and the pool is not made.
  explicit ThreadPoolParallelFor(int threads) : threads_(threads) {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    try {
      for (int i = 1; i < threads_; ++i) {
        workers_.emplace_back([this] { jobs_.Serve(); });
      }
    } catch (const std::exception& error) {
      const std::size_t started = workers_.size();
      StopWorkers();
      throw ThreadStartError("could start only " + std::to_string(started + 1) + " of " +
                             std::to_string(threads_) + " threads for the pixel rows (" +
                             error.what() +
                             "): the process may run no more threads (its limit on processes, "
                             "ulimit -u, or its memory); ask for fewer threads");
    }
  }

  ~ThreadPoolParallelFor() override { StopWorkers(); }

  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    jobs_.Run(begin, end, body, workers_.empty() ? 1 : threads_);
  }

  int Threads() const override { return threads_; }

 private:
  void StopWorkers() {
    jobs_.Stop();
    for (std::thread& worker : workers_) worker.join();
  }

  int threads_;
  RowJobs jobs_;
  std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<ParallelFor> MakeThreadPoolParallelFor(int threads) {
  return std::make_unique<ThreadPoolParallelFor>(ResolveThreadCount(threads));
}

}  // namespace host
