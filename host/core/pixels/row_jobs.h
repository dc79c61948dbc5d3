// The queue behind the host core's runners: each ForRows call queues one
// job; its caller and any thread serving the queue take blocks of rows from
// the job's atomic counter until none are left, so several callers can
// share the serving threads and a caller never waits for one to become
// free. Who serves is the runner's business: a pool's own threads
// (thread_pool_parallel_for.cpp), or threads lent for a while
// (lent_threads.h).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "host/core/pixels/parallel_for.h"

namespace host {

class RowJobs {
 public:
  RowJobs() = default;
  RowJobs(const RowJobs&) = delete;
  RowJobs& operator=(const RowJobs&) = delete;

  // ParallelFor::ForRows with blocks sized for `threads` threads; the rows
  // run on the caller alone while nobody serves.
  void Run(A_long begin, A_long end, const RowBody& body, int threads) const;

  // Runs blocks of queued jobs on the calling thread until Stop.
  void Serve() const;

  // Ends every Serve, now and later, once it has left the job it is in.
  void Stop();

 private:
  struct Job;
  void Unqueue(Job* job) const;  // requires mutex_

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;  // a job was queued, or stopping
  mutable std::condition_variable idle_;  // a server left a job
  mutable std::deque<Job*> jobs_;
  bool stopping_ = false;
};

}  // namespace host
