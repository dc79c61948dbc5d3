// How the host describes one frame to the module: time base, depth, quality,
// downsampling, pixel aspect, shutter, interface version and render path.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "sdk/effect_api.h"
#include "host/core/session/owned_world.h"

namespace host {

// A time base: `scale` units make one second and one frame lasts `step`.
struct FrameRate {
  A_u_long scale = 30;
  A_long step = 1;
};

// "30" gives {30, 1}; "30000/1001" gives {30000, 1001}. Throws
// std::invalid_argument for anything else (zero, negative, decimals).
FrameRate ParseFrameRate(std::string_view text);

enum class RenderPath {
  kPlain,  // PF_Cmd_RENDER with the input layer in params[0]
  kSmart,  // PF_Cmd_SMART_PRE_RENDER, then PF_Cmd_SMART_RENDER
};

struct RenderSettings {
  FrameRate rate;
  // Both default to rate.step (a layer and a composition of equal rates).
  std::optional<A_long> time_step;
  std::optional<A_long> local_time_step;
  std::optional<A_long> total_time;  // defaults to ten seconds
  Depth depth = Depth::k8;
  RenderPath path = RenderPath::kSmart;
  A_long quality = PF_Quality_HI;
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  PF_RationalScale pixel_aspect_ratio{1, 1};
  double shutter_angle_degrees = 180.0;  // 360 degrees are 1.0 in 16.16
  PF_Fixed shutter_phase = 0;
  PF_SpecVersion version{13, 28};
  // Region of interest in full-resolution layer pixels (x0, y0, x1, y1,
  // right and bottom exclusive); the smart path asks for it, scaled to the
  // render's downsampled pixels (left/top rounded down, right/bottom up).
  // The whole layer when absent.
  std::optional<PF_LRect> region;
  // What an output world holds before the module writes it.
  PF_Pixel output_prefill{0, 0, 0, 0};
  // Whether a frame result keeps the output world's pixels apart from the
  // frame's. When false and the output is the whole frame, the frame takes
  // its pixels and the result's output keeps only its size and origin: a
  // program that wants the frame alone spares a frame-sized copy.
  bool keep_output = true;
  // The program's view of the module's progress calls: called with each
  // call's current and total, on the thread that made it; its answer is what
  // the call returns (PF_Interrupt_CANCEL asks the module to stop). Unset,
  // every progress call answers PF_Err_NONE. A fault plan's progress_cancel
  // takes precedence on the call it names.
  std::function<PF_Err(A_long current, A_long total)> on_progress;
};

A_long TimeStepOf(const RenderSettings& settings);
A_long LocalTimeStepOf(const RenderSettings& settings);
A_long TotalTimeOf(const RenderSettings& settings);
// Start time of frame `frame` of the rate: frame * step.
A_long TimeOfFrame(A_long frame, const FrameRate& rate);
// `seconds` in the rate's units, rounded to nearest.
A_long TimeOfSeconds(double seconds, const FrameRate& rate);
// 16.16 shutter angle: 360 degrees are 1.0.
PF_Fixed ShutterAngleFixed(double degrees);
// A full-resolution size scaled by a downsample factor, rounded up.
A_long DownsampledSize(A_long full, PF_RationalScale downsample);
// The region in downsampled pixels (the whole downsampled layer when absent).
PF_LRect RequestRect(const RenderSettings& settings, A_long layer_width,
                     A_long layer_height);

}  // namespace host
