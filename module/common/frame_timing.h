// The time base of one frame: where the current time lies within the layer's
// frame grid and the shutter length in frames. The derived fields mean
// something only for a non-zero local_time_step; the render driver takes its
// early out before using them otherwise.
#pragma once

#include <cstdint>

#include "sdk/effect_api.h"

namespace orbulet {

struct FrameTiming {
  int32_t current_time;
  int32_t frame_start;   // start of the local frame holding current_time
  int32_t frame_offset;  // current_time - frame_start
  uint32_t time_scale;
  int32_t time_step;
  int32_t local_time_step;
  double shutter;         // shutter length in frames (host 1.0 = 360 degrees)
  double frame_fraction;  // frame_offset / local_time_step
};

FrameTiming MakeFrameTiming(const PF_InData& in_data);

}  // namespace orbulet
