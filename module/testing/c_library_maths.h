// The host's maths functions as a host built on the C library gives them,
// for tests that hand an algorithm its values directly.
#pragma once

#include <cmath>

#include "module/common/host_maths.h"

namespace orbulet::testing {

inline HostMaths CLibraryMaths() {
  return {[](double v) { return std::sin(v); },
          [](double v) { return std::cos(v); },
          [](double v) { return std::sqrt(v); },
          [](double b, double e) { return std::pow(b, e); }};
}

}  // namespace orbulet::testing
