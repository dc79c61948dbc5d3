// Linked into test programs built with oneTBB.
#include "standalone/tbb_runner/tbb_parallel_for.h"
#include "standalone/testing/optional_runners.h"

namespace standalone::testing {

std::vector<NamedRunner> OptionalRunners() { return {{"Tbb", &MakeTbbParallelFor}}; }

}  // namespace standalone::testing
