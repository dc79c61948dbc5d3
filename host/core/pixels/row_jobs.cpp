#include "host/core/pixels/row_jobs.h"

#include <algorithm>
#include <cstdint>

#include "host/core/pixels/row_blocks.h"

namespace host {
namespace {

// Blocks per thread: enough to even out rows of unequal cost, few enough that
// taking a block stays negligible next to a row of pixels.
constexpr std::int64_t kBlocksPerThread = 4;

}  // namespace

// One ForRows call in the queue.
struct RowJobs::Job {
  Job(const RowBody& body, std::int64_t begin, std::int64_t end, std::int64_t grain)
      : blocks(body, begin, end, grain) {}
  RowBlocks blocks;
  int helpers = 0;  // servers inside blocks.Run(); guarded by the queue's mutex
};

void RowJobs::Run(A_long begin, A_long end, const RowBody& body, int threads) const {
  if (begin >= end) return;
  Job job(body, begin, end,
          (std::int64_t{end} - begin) / (kBlocksPerThread * std::max(threads, 1)));
  if (threads > 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(&job);
    }
    wake_.notify_all();
  }
  job.blocks.Run();
  {
    // Once the job is out of the queue no server can join it; wait for
    // those already inside before the job leaves this frame.
    std::unique_lock<std::mutex> lock(mutex_);
    Unqueue(&job);
    idle_.wait(lock, [&] { return job.helpers == 0; });
  }
  job.blocks.RethrowFailure();
}

void RowJobs::Serve() const {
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

void RowJobs::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

void RowJobs::Unqueue(Job* job) const {
  auto found = std::find(jobs_.begin(), jobs_.end(), job);
  if (found != jobs_.end()) jobs_.erase(found);
}

}  // namespace host
