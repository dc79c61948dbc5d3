// Linked into test programs built without oneTBB.
#include "standalone/testing/optional_runners.h"

namespace standalone::testing {

std::vector<NamedRunner> OptionalRunners() { return {}; }

}  // namespace standalone::testing
