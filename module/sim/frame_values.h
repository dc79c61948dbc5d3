// The values one render call derives at its start and hands to its phases
// (simulation, lighting set-up, pixel pass). All local to the call.
#pragma once

#include "effect_api.h"
#include "host/effect_call.h"
#include "host/pixel_depth.h"
#include "sim/frame_timing.h"
#include "sim/pixel_scale.h"

namespace orbulet {

struct FrameValues {
  PixelDepth depth;
  PixelScale scale;
  double in_w, in_h;  // input world extent in working units
  double w, h;        // the layer's working width and height
  double producer_offset_x, producer_offset_y;  // host pixels
  double buffer_offset_x, buffer_offset_y;      // working units
  double diagonal;    // D
  double d200, d30;   // D / 200, D / 30
  // The frame time, at which shading, light and material are read.
  A_long time;
  A_long time_step;
  A_u_long time_scale;
  FrameTiming timing;
  double longevity;        // Lmax, seconds
  double frame_rate;       // F
  double lifetime_frames;  // E = Lmax * F
  double ts30;             // one frame in 1/30 second
  bool high_quality;
};

// The set-up of a render before any parameter is read: scale, input extent,
// the layer's working size and offsets (plain or smart), the diagonal
// through the host's sqrt, the frame time, the quality and the timing. The
// call must hold its output and input worlds.
FrameValues MakeFrameValues(const EffectCall& call, PixelDepth depth);

// Takes the Longevity in seconds and derives the frame rate, the lifetime in
// frames and ts30. False when the frame has nothing to simulate or show and
// the output is to be cleared: no Longevity, time 0, a local time step of 0
// or below, or a frame rate of 0.
bool SetLifetime(FrameValues& frame, double longevity);

}  // namespace orbulet
