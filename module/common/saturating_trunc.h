// Conversion of a double to a 32-bit integer toward zero that is defined for
// every input. Pixel positions and radii come from products of host values
// that may be huge or not-a-number (a zero span, an extreme downsample), and
// a plain cast of such a value is undefined behaviour; these saturate instead.
#pragma once

#include <cstdint>

namespace orbulet {

// trunc(v) within the int32 range; values beyond it give the nearest limit,
// not-a-number gives 0.
inline int32_t SaturatingTrunc32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0) return INT32_MAX;
  if (v <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace orbulet
