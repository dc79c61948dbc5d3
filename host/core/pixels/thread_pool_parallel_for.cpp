// A fixed pool of std::threads. Each ForRows call queues one job; the caller
// and any idle workers take blocks of rows from the job's atomic counter
// until none are left, so several callers can share the pool and a caller
// never waits for a worker to become free.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/row_blocks.h"

namespace host {
namespace {

// Blocks per thread: enough to even out rows of unequal cost, few enough that
// taking a block stays negligible next to a row of pixels.
constexpr std::int64_t kBlocksPerThread = 4;

// One ForRows call in the queue.
struct Job {
  explicit Job(const RowBody& body, std::int64_t begin, std::int64_t end, std::int64_t grain)
      : blocks(body, begin, end, grain) {}
  RowBlocks blocks;
  int helpers = 0;  // workers inside blocks.Run(); guarded by the pool's mutex
};

class ThreadPoolParallelFor final : public ParallelFor {
 public:
  // The vector is sized before any thread starts, so that growing it cannot
  // fail while threads run; a thread that cannot start stops and joins those
  // that did, and the pool is not made.
  explicit ThreadPoolParallelFor(int threads) : threads_(threads) {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    try {
      for (int i = 1; i < threads_; ++i) {
        workers_.emplace_back([this] { WorkerLoop(); });
      }
    } catch (const std::exception& error) {
      const std::size_t started = workers_.size();
      StopWorkers();
      throw ThreadStartError("could not start thread " + std::to_string(started + 2) + " of " +
                             std::to_string(threads_) + " for the pixel rows (" + error.what() +
                             "): the process may run no more threads (its limit on processes, "
                             "ulimit -u, or its memory); ask for fewer threads");
    }
  }

  ~ThreadPoolParallelFor() override { StopWorkers(); }

  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    if (begin >= end) return;
    Job job(body, begin, end, (std::int64_t{end} - begin) / (kBlocksPerThread * threads_));
    if (!workers_.empty()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(&job);
      }
      wake_.notify_all();
    }
    job.blocks.Run();
    {
      // Once the job is out of the queue no worker can join it; wait for
      // those already inside before the job leaves this frame.
      std::unique_lock<std::mutex> lock(mutex_);
      Unqueue(&job);
      idle_.wait(lock, [&] { return job.helpers == 0; });
    }
    job.blocks.RethrowFailure();
  }

  int Threads() const override { return threads_; }

 private:
  void WorkerLoop() const {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job* job = jobs_.front();
      if (job->blocks.Exhausted()) {
        jobs_.pop_front();
        continue;
      }
      ++job->helpers;
      lock.unlock();
      job->blocks.Run();
      lock.lock();
      Unqueue(job);
      if (--job->helpers == 0) idle_.notify_all();
    }
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Requires mutex_.
  void Unqueue(Job* job) const {
    auto found = std::find(jobs_.begin(), jobs_.end(), job);
    if (found != jobs_.end()) jobs_.erase(found);
  }

  int threads_;
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;  // a job was queued, or stopping
  mutable std::condition_variable idle_;  // a worker left a job
  mutable std::deque<Job*> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void CheckThreadsCanStart(int count, const std::string& purpose) {
  if (count <= 0) return;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::vector<std::thread> started;
  std::string failure;
  try {
    started.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      started.emplace_back([&] {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
      });
    }
  } catch (const std::exception& error) {
    failure = "could start only " + std::to_string(started.size()) + " of the " +
              std::to_string(count) + " threads " + purpose + " needs (" + error.what() +
              "): the process may run no more threads (its limit on processes, ulimit -u, a "
              "container's process limit, or its memory)";
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  released.notify_all();
  for (std::thread& thread : started) thread.join();
  if (!failure.empty()) throw ThreadStartError(failure);
}

std::unique_ptr<ParallelFor> MakeThreadPoolParallelFor(int threads) {
  return std::make_unique<ThreadPoolParallelFor>(ResolveThreadCount(threads));
}

}  // namespace host
