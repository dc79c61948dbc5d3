// Test helper: the values a plain render derives at its start, for tests
// that drive the lighting set-up or the pixel pass without the render driver.
#pragma once

#include "effect_api.h"
#include "host/pixel_depth.h"
#include "sim/frame_values.h"
#include "standalone/host/owned_world.h"

namespace orbulet::testing {

inline PixelDepth PixelDepthOf(standalone::Depth depth) {
  switch (depth) {
    case standalone::Depth::k16:
      return PixelDepth::DEPTH_16;
    case standalone::Depth::kFloat:
      return PixelDepth::DEPTH_FLOAT;
    case standalone::Depth::k8:
      break;
  }
  return PixelDepth::DEPTH_8;
}

// A plain render's frame: W and H are the input's working extent and both
// offsets are zero.
inline FrameValues PlainFrame(const PF_InData& in_data,
                              const PF_EffectWorld& input, PixelDepth depth) {
  FrameValues frame{};
  frame.depth = depth;
  frame.scale = MakePixelScale(in_data);
  frame.in_w = input.width * frame.scale.to_working_x;
  frame.in_h = input.height * frame.scale.to_working_y;
  frame.w = frame.in_w;
  frame.h = frame.in_h;
  frame.time = in_data.current_time;
  frame.time_step = in_data.time_step;
  frame.time_scale = in_data.time_scale;
  frame.high_quality = in_data.quality == PF_Quality_HI;
  return frame;
}

}  // namespace orbulet::testing
