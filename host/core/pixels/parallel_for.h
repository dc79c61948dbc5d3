// Runs the rows of a pixel pass on several threads. The pixel iteration and
// the benchmarks go through this interface only, so the program that hosts the
// module chooses serial, plain-thread or oneTBB execution (the last from the
// tbb_runner library) and any thread count.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "sdk/effect_api.h"

namespace host {

// body(first, last) handles the rows first <= y < last.
using RowBody = std::function<void(A_long first, A_long last)>;

class ParallelFor {
 public:
  virtual ~ParallelFor() = default;

  // Calls body on disjoint, consecutive sub-ranges that together cover
  // [begin, end), possibly on several threads at once (the calling thread
  // takes part), and returns when every call has returned. An exception
  // thrown by body is rethrown here once all calls have ended. Safe to call
  // from several threads at once.
  virtual void ForRows(A_long begin, A_long end, const RowBody& body) const = 0;

  // The number of threads that may run body at once.
  virtual int Threads() const = 0;
};

// A runner's thread could not be started (the process's thread or memory
// limit); what() says which and what to do. No thread of the runner is left
// running.
class ThreadStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A thread count of 0 or less means one thread per core this process may use.
int ResolveThreadCount(int threads);

// A fixed pool of threads - 1 std::threads plus the caller.
std::unique_ptr<ParallelFor> MakeThreadPoolParallelFor(int threads);

// The host core's own runner with `threads` threads: the thread pool, or for
// one thread a loop that runs body once, inline.
std::unique_ptr<ParallelFor> MakeParallelFor(int threads);

// The host core's own runner on every core this process may use.
std::unique_ptr<ParallelFor> MakeDefaultParallelFor();

}  // namespace host
