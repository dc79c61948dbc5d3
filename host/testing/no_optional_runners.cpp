// Linked into test programs built without oneTBB.
#include "host/testing/optional_runners.h"

namespace host::testing {

std::vector<NamedRunner> OptionalRunners() { return {}; }

}  // namespace host::testing
