/*
 * Scales by 65536, rounds and saturates, so that the final cast stays in range.
 */
#include "host/core/session/fixed_point.h"

#include <cmath>
#include <limits>

namespace host {

PF_Fixed ToFixed(double value) {
  const double scaled = std::round(value * 65536.0);
  // Negated so that NaN, for which > is false, enters this branch and becomes 0.
  if (!(scaled > std::numeric_limits<PF_Fixed>::min())) {
    return std::isnan(scaled) ? 0 : std::numeric_limits<PF_Fixed>::min();
  }
  if (scaled >= static_cast<double>(std::numeric_limits<PF_Fixed>::max())) {
    return std::numeric_limits<PF_Fixed>::max();
  }
  return static_cast<PF_Fixed>(scaled);
}

}  // namespace host
