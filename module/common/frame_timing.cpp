#include "module/common/frame_timing.h"

#include "module/common/saturating_trunc.h"
#include "module/common/units.h"

namespace orbulet {

FrameTiming MakeFrameTiming(const PF_InData& in_data) {
  FrameTiming timing{};
  timing.current_time = in_data.current_time;
  timing.time_scale = in_data.time_scale;
  timing.time_step = in_data.time_step;
  timing.local_time_step = in_data.local_time_step;

  const double step = static_cast<double>(in_data.local_time_step);
  // The frame index is taken in double and truncated. With a zero step the
  // quotient is not finite: it saturates and the start becomes 0. In 64 bits
  // the product stays within |current_time| (or |INT32_MAX| where the index
  // saturated at a step of -1), so the start always fits.
  const int64_t frame_index =
      SaturatingTrunc32(static_cast<double>(in_data.current_time) / step);
  timing.frame_start =
      static_cast<int32_t>(frame_index * in_data.local_time_step);
  timing.frame_offset = static_cast<int32_t>(
      static_cast<int64_t>(in_data.current_time) - timing.frame_start);

  // A shutter angle of 0 means the host did not set one: a full frame.
  double shutter_frames = in_data.shutter_angle / kFixedOne;
  if (shutter_frames == 0.0) shutter_frames = 1.0;
  timing.shutter = shutter_frames * in_data.time_step / step;
  timing.frame_fraction = timing.frame_offset / step;
  return timing;
}

}  // namespace orbulet
