// The parallel runners beyond the host core's own that the test program was
// linked with (oneTBB's, except in ThreadSanitizer builds), so that the
// runner tests cover every implementation a program may pass in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/pixels/parallel_for.h"

namespace host::testing {

struct NamedRunner {
  std::string name;
  std::function<std::unique_ptr<ParallelFor>(int threads)> make;
};

std::vector<NamedRunner> OptionalRunners();

}  // namespace host::testing
