// Factors between host pixels (downsampled, possibly non-square) and working
// units (full-resolution, square pixels). Host point * to_working = working;
// working * to_buffer = buffer pixels.
#pragma once

#include "effect_api.h"

namespace orbulet {

struct PixelScale {
  double inverse_aspect;  // pixel_aspect_ratio.den / .num
  double to_working_x;
  double to_working_y;
  double to_buffer_x;  // downsample_x.num * inverse_aspect / downsample_x.den
  double to_buffer_y;  // downsample_y.num / downsample_y.den
  double to_buffer_x_fixed;  // to_buffer_x * 65536
  double to_buffer_y_fixed;
};

PixelScale MakePixelScale(const PF_InData& in_data);

}  // namespace orbulet
