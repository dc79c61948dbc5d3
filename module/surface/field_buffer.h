// The influence field of one frame: one IEEE single-precision float per
// output pixel, stored in a temporary 8-bit world whose 4-byte pixels each
// hold one float. Rows are addressed through rowbytes, which may exceed
// 4 * width. The blob surface is the field's zero level; every value starts
// at kFieldEmpty.
#pragma once

#include <cstddef>
#include <cstring>

#include "sdk/effect_api.h"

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

}  // namespace orbulet
