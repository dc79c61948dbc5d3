// The values one render call derives at its start and hands to its phases
// (simulation, lighting set-up, pixel pass). All local to the call.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/frame_timing.h"
#include "module/common/host_maths.h"
#include "module/common/pixel_depth.h"
#include "module/common/pixel_scale.h"
#include "module/common/point.h"
#include "sdk/effect_api.h"

namespace orbulet {

struct FrameValues {
  PixelDepth depth;
  PixelScale scale;
  double in_w, in_h;  // input world extent in working units
  double w, h;        // the layer's working width and height
  Point producer_offset;  // host pixels
  Point buffer_offset;    // working units
  double diagonal;    // D
  double d200, d30;   // D / 200, D / 30
  // The frame's time (current_time, time_step, time_scale) is the one at
  // which shading, light and material are read.
  FrameTiming timing;
  HostMaths maths;
  double longevity;        // Lmax, seconds
  double frame_rate;       // F
  double lifetime_frames;  // E = Lmax * F
  double ts30;             // one frame in 1/30 second
  bool high_quality;
};

// The set-up of a render before any parameter is read: scale, input extent,
// the layer's working size and offsets (plain or smart), the host's maths,
// the diagonal through its sqrt, the quality and the timing. The
// call must hold its output and input worlds.
FrameValues MakeFrameValues(const EffectCall& call, PixelDepth depth);

// Takes the Longevity in seconds and derives the frame rate, the lifetime in
// frames and ts30. False when the frame has nothing to simulate or show and
// the output is to be cleared: no Longevity, time 0, a local time step of 0
// or below, or a frame rate of 0.
bool SetLifetime(FrameValues& frame, double longevity);

}  // namespace orbulet
