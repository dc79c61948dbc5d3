// The influence field of one frame: one IEEE single-precision float per
// output pixel, stored in a temporary 8-bit world whose 4-byte pixels each
// hold one float. Rows are addressed through rowbytes, which may exceed
// 4 * width. The blob surface is the field's zero level; every value starts
// at kFieldEmpty.
#pragma once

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
    return reinterpret_cast<float*>(data + static_cast<long>(y) * rowbytes);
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

}  // namespace orbulet
