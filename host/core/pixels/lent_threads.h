// A runner whose threads are lent by threads that have nothing else to do
// yet: a render's job workers, waiting for the layer's table before their
// first frame, build it themselves rather than leaving it to a pool started
// for that one pass (whose threads would compete with them for the cores
// and be stopped again a few milliseconds later).
#pragma once

#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/row_jobs.h"

namespace host {

class LentThreads final : public ParallelFor {
 public:
  // `lenders` threads are expected to call Serve; the blocks are sized for
  // them and the caller of ForRows, whether or not they all come.
  explicit LentThreads(int lenders) : threads_(lenders + 1) {}
  ~LentThreads() override { Dismiss(); }

  // Runs rows handed out by ForRows on the calling thread until Dismiss.
  void Serve() const { jobs_.Serve(); }

  // Sends every lender back, now and when it comes later, once it has left
  // the pass it is helping with; ForRows then runs on its caller alone.
  void Dismiss() { jobs_.Stop(); }

  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    jobs_.Run(begin, end, body, threads_);
  }
  int Threads() const override { return threads_; }

 private:
  int threads_;
  RowJobs jobs_;
};

}  // namespace host
