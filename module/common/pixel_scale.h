// Factors between host pixels (downsampled, possibly non-square) and working
// units (full-resolution, square pixels). Host point * to_working = working;
// working * to_buffer = buffer pixels.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

struct PixelScale {
  double inverse_aspect;  // pixel_aspect_ratio.den / .num
  double to_working_x;
  double to_working_y;
  double to_buffer_x;  // downsample_x.num * inverse_aspect / downsample_x.den
  double to_buffer_y;  // downsample_y.num / downsample_y.den
  double to_buffer_x_fixed;  // to_buffer_x * 65536
  double to_buffer_y_fixed;
  // What blob stamping takes working x to buffer pixels by: inverse_aspect *
  // (downsample_x.num / downsample_x.den), multiplied in this order. It can
  // differ from to_buffer_x in the last bit (a downsample of 1/3, say) and the
  // field's values are defined with this one, so it is kept apart. Stamping
  // takes y by to_buffer_y, the same division.
  double stamp_to_buffer_x;
};

PixelScale MakePixelScale(const PF_InData& in_data);

}  // namespace orbulet
