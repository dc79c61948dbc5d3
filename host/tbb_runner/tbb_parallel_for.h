// Pixel rows on oneTBB: the runner the command line and the benchmarks use.
// Kept out of the host core so that a program hosting the module needs no
// thread library beyond the standard one; ThreadSanitizer builds leave it out,
// since the distribution's oneTBB is not instrumented and reports races of its
// own.
#pragma once

#include <memory>

#include "host/core/pixels/parallel_for.h"

namespace host {

// tbb::parallel_for inside a task arena limited to `threads` (0 or less: one
// per core this process may use); one thread runs the rows inline.
std::unique_ptr<ParallelFor> MakeTbbParallelFor(int threads);

}  // namespace host
