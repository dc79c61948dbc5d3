// Lends the threads that have run out of work of their own to the row passes
// still running. A short render on every core gives each job's worker a
// frame or two, and frames differ in cost: without help, the workers that
// drew cheap frames wait while the last frames run on one thread each.
//
// runner() is a ParallelFor whose ForRows, once a worker helps, cuts its
// rows into bands of a few rows, runs them on the runner it wraps and offers
// them to the workers waiting in Help() as well; before that it is the
// wrapped runner. Each band runs once, on whichever thread takes
// it; the rows of a pixel pass do not depend on the thread that runs them
// (the same holds for a runner of several threads), so the pixels are the
// same whoever helps. The wrapped runner's Threads() is reported unchanged,
// so the iteration cuts its progress chunks as before.
//
//   host::RowSharing sharing(rows);
//   sharing.Enlist();                 // for each worker, before it starts
//   session.SetParallelFor(sharing.runner());
//   ... on each worker: render its frames, then sharing.Help();
#pragma once

#include <memory>

#include "host/core/pixels/parallel_for.h"

namespace host {

class RowSharing {
 public:
  explicit RowSharing(std::shared_ptr<const ParallelFor> rows);
  RowSharing(const RowSharing&) = delete;
  RowSharing& operator=(const RowSharing&) = delete;
  ~RowSharing();

  // May outlive this object; its passes are then helped by nobody.
  const std::shared_ptr<const ParallelFor>& runner() const { return runner_; }

  // One more worker that renders passes of its own and will call Help (or
  // Withdraw) when it has none left.
  void Enlist();
  // An enlisted worker that will not come after all (its thread did not
  // start).
  void Withdraw();
  // The calling enlisted worker has no pass of its own left: it runs bands
  // of the others' passes until every enlisted worker has come here. Never
  // throws for a band's failure: that goes to the pass's own caller.
  void Help();
  // Workers in Help now. A pass offered while none is takes no help.
  int Helping() const;

  class Exchange;  // the passes on offer and the workers waiting for them

 private:
  std::shared_ptr<Exchange> exchange_;
  std::shared_ptr<const ParallelFor> runner_;
};

}  // namespace host
