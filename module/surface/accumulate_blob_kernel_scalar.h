// The plain row-by-row, left-to-right accumulation of a prepared blob, one
// pixel at a time: the order that defines the field's values. The module runs
// it only where the compiler has no vector extensions; elsewhere the tests
// hold the lane kernel to it bit for bit, and the benchmark measures both
// side by side.
#pragma once

#include "module/surface/blob_kernel.h"
#include "module/surface/field_buffer.h"

namespace orbulet {

inline void AccumulateBlobKernelScalar(const BlobKernel& kernel,
                                       FieldBuffer& field) {
  double row_u = kernel.u, row_v = kernel.v;
  for (A_long y = kernel.first_row; y <= kernel.last_row; ++y) {
    float* row = field.Row(y);
    double u = row_u, v = row_v;
    for (A_long x = kernel.first_column; x <= kernel.last_column; ++x) {
      const double d2 = v * v + u * u;
      if (d2 < kernel.radius_squared) {
        const double t = 1.0 - d2 * kernel.inverse_radius_squared;
        row[x] += static_cast<float>(((t * kernel.strength) * t) * t);
      }
      u -= kernel.u_per_column;
      v += kernel.v_per_column;
    }
    row_u -= kernel.u_per_row;
    row_v -= kernel.v_per_row;
  }
}

}  // namespace orbulet
