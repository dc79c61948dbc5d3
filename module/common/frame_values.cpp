#include "module/common/frame_values.h"

#include <cstdint>

namespace orbulet {
namespace {

// Lengths set by parameters are fractions of the layer diagonal D: Radius in
// D/200, Velocity and the blob sizes in D/30.
constexpr double kRadiusUnitDivisor = 200.0;
constexpr double kSpeedUnitDivisor = 30.0;
constexpr double kSimulationRate = 30.0;  // ages are in 1/30 second

}  // namespace

FrameValues MakeFrameValues(const EffectCall& call, PixelDepth depth) {
  const PF_InData& in_data = *call.in_data;
  const PF_EffectWorld& output = *call.output;
  const PF_EffectWorld& input = *call.input;
  FrameValues frame{};
  frame.depth = depth;
  frame.scale = MakePixelScale(in_data);
  frame.in_w = input.width * frame.scale.to_working_x;
  frame.in_h = input.height * frame.scale.to_working_y;
  frame.maths = HostMathsOf(in_data);
  if (call.smart != nullptr) {
    // The output buffer may be larger than the layer and start before it.
    frame.w = in_data.width / frame.scale.inverse_aspect;
    frame.h = in_data.height;
    frame.producer_offset.x = -static_cast<double>(output.origin_x);
    frame.producer_offset.y = -static_cast<double>(output.origin_y);
    frame.buffer_offset.x =
        static_cast<double>(static_cast<int64_t>(output.origin_x) -
                            input.origin_x) *
        frame.scale.to_working_x;
    frame.buffer_offset.y =
        static_cast<double>(static_cast<int64_t>(output.origin_y) -
                            input.origin_y) *
        frame.scale.to_working_y;
  } else {
    frame.w = frame.in_w;
    frame.h = frame.in_h;
  }
  // h before w: every length derives from D, so its bits must not move.
  frame.diagonal = frame.maths.sqrt(frame.h * frame.h + frame.w * frame.w);
  frame.d200 = frame.diagonal / kRadiusUnitDivisor;
  frame.d30 = frame.diagonal / kSpeedUnitDivisor;
  frame.high_quality = call.high_quality;
  frame.timing = MakeFrameTiming(in_data);
  return frame;
}

bool SetLifetime(FrameValues& frame, double longevity) {
  frame.longevity = longevity;
  const A_long step = frame.timing.local_time_step;
  if (longevity <= 0.0 || frame.timing.current_time == 0 || step == 0) {
    return false;
  }
  frame.frame_rate = static_cast<double>(frame.timing.time_scale) /
                     static_cast<double>(step);
  if (frame.frame_rate == 0.0) return false;
  frame.lifetime_frames = longevity * frame.frame_rate;
  // A negative local time step: the layer runs backwards.
  if (frame.lifetime_frames < 0.0) return false;
  frame.ts30 = kSimulationRate / frame.frame_rate;
  return true;
}

}  // namespace orbulet
