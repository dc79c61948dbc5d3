// The influence field of one frame: one IEEE single-precision float per
// output pixel, stored in a temporary 8-bit world whose 4-byte pixels each
// hold one float. Rows are addressed through rowbytes, which may exceed
// 4 * width. The blob surface is the field's zero level; every value starts
// at kFieldEmpty.
#pragma once

#include <cstddef>
#include <cstring>

#include "effect_api.h"

namespace orbulet {

inline constexpr float kFieldEmpty = -0.2f;  // bit pattern 0xBE4CCCCD

struct FieldBuffer {
  char* data;
  A_long rowbytes;
  A_long width;
  A_long height;

  static FieldBuffer Over(const PF_EffectWorld& world) {
    return FieldBuffer{static_cast<char*>(world.data), world.rowbytes,
                       world.width, world.height};
  }
  float* Row(A_long y) const {
    // In ptrdiff_t, not long: long has 32 bits on Windows x64, where a field
    // of more than 2 GiB would overflow the row's byte offset.
    return reinterpret_cast<float*>(data +
                                    static_cast<std::ptrdiff_t>(y) * rowbytes);
  }
};

// A point in working units. The driver passes (x, y, z) records; only x and
// y are read.
struct BlobPoint {
  double x;
  double y;
  double z;
};

// Adds the kernel of one blob stretched from a to b into the field: an
// ellipse about the midpoint with half-axes r + |b - a| / 3 along the segment
// and r across it, valued s * (1 - d^2/r^2)^3. Uses only downsample_x/_y,
// pixel_aspect_ratio and the sqrt callback of in_data. Pixels outside the
// buffer are never touched.
void StampBlob(const PF_InData& in_data, const BlobPoint& a, const BlobPoint& b,
               double s, double r, FieldBuffer& field);

// StampBlob in its two halves: the blob's clipped box and kernel frame, then
// the accumulation over the box. u (along the segment) and v (across it) are
// exact at the box's first pixel and stepped from there: one column right
// subtracts u_per_column from u and adds v_per_column to v; one row down,
// from the row's first pixel, subtracts u_per_row and v_per_row.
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

// False when the box misses the buffer, or when an end or the radius is not
// finite (such a blob has no place in the field and is left out).
bool PrepareBlobKernel(const PF_InData& in_data, const BlobPoint& a,
                       const BlobPoint& b, double s, double r,
                       const FieldBuffer& field, BlobKernel& kernel);

// Adds ((t * s) * t) * t, t = 1 - d^2 / r^2, taken in double and added as a
// float, to every pixel of the box with d^2 < r^2. The u, v chain of a row is
// serial, so rows are processed several at a time in parallel lanes; every
// value equals the row-by-row, left-to-right evaluation bit for bit.
void AccumulateBlobKernel(const BlobKernel& kernel, FieldBuffer& field);

}  // namespace orbulet
