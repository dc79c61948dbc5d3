/*
 * Derives the working-to-buffer factors from the host's aspect and downsample ratios, then the
 * reciprocals and 16.16 forms from those, so the buffer factors must be set first.
 */
#include "module/common/pixel_scale.h"

#include "module/common/units.h"

namespace orbulet {

PixelScale MakePixelScale(const PF_InData& in_data) {
  PixelScale scale{};
  scale.inverse_aspect = static_cast<double>(in_data.pixel_aspect_ratio.den) /
                         static_cast<double>(in_data.pixel_aspect_ratio.num);
  scale.to_buffer_x = static_cast<double>(in_data.downsample_x.num) *
                      scale.inverse_aspect /
                      static_cast<double>(in_data.downsample_x.den);
  scale.to_buffer_y = static_cast<double>(in_data.downsample_y.num) /
                      static_cast<double>(in_data.downsample_y.den);
  // With aspect 2/1 and downsample 1/2, to_buffer_x is 1 * 0.5 / 2 = 0.25, so one buffer pixel
  // spans 4 working units.
  scale.to_working_x = 1.0 / scale.to_buffer_x;
  scale.to_working_y = 1.0 / scale.to_buffer_y;
  scale.to_buffer_x_fixed = scale.to_buffer_x * kFixedOne;
  scale.to_buffer_y_fixed = scale.to_buffer_y * kFixedOne;
  scale.stamp_to_buffer_x = scale.inverse_aspect *
                            (static_cast<double>(in_data.downsample_x.num) /
                             static_cast<double>(in_data.downsample_x.den));
  return scale;
}

}  // namespace orbulet
