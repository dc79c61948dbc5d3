// Linked into test programs built with oneTBB.
#include "host/tbb_runner/tbb_parallel_for.h"
#include "host/testing/optional_runners.h"

namespace host::testing {

std::vector<NamedRunner> OptionalRunners() { return {{"Tbb", &MakeTbbParallelFor}}; }

}  // namespace host::testing
