// A blob's stamp in its two halves: the blob's clipped box and kernel frame,
// then the accumulation over the box. u (along the segment) and v (across
// it) are exact at the box's first pixel and stepped from there: one column
// right subtracts u_per_column from u and adds v_per_column to v; one row
// down, from the row's first pixel, subtracts u_per_row and v_per_row.
#pragma once

#include "module/common/host_maths.h"
#include "module/common/pixel_scale.h"
#include "module/common/point.h"
#include "sdk/effect_api.h"
#include "module/surface/field_buffer.h"

namespace orbulet {

struct BlobKernel {
  A_long first_column, last_column;  // both included, inside the buffer
  A_long first_row, last_row;
  double u, v;
  double u_per_column, v_per_column;
  double u_per_row, v_per_row;
  double radius_squared;          // a pixel is inside when d^2 is below it
  double inverse_radius_squared;
  double strength;
};

// a and b in working units; the scale's stamp factors take them to buffer
// pixels. False when the box misses the buffer, or when an end or the radius
// is not finite (such a blob has no place in the field and is left out).
bool PrepareBlobKernel(const HostMaths& maths, const PixelScale& scale,
                       const Point& a, const Point& b, double s, double r,
                       const FieldBuffer& field, BlobKernel& kernel);

// Adds ((t * s) * t) * t, t = 1 - d^2 / r^2, taken in double and added as a
// float, to every pixel of the box with d^2 < r^2. The u, v chain of a row is
// serial, so rows are processed several at a time in parallel lanes; every
// value equals the row-by-row, left-to-right evaluation bit for bit.
void AccumulateBlobKernel(const BlobKernel& kernel, FieldBuffer& field);

}  // namespace orbulet
