// What the host's side of a render does differently at each output depth:
// the world's pixel format, the depth's area sampler and pixel iteration,
// and how the light's colour parameter is read. Code that depends on the
// depth takes these traits; WithDepth holds the one switch from a run-time
// depth to them.
#pragma once

#include <optional>

#include "module/common/effect_call.h"
#include "module/common/iterate_float_pixels.h"
#include "module/common/param_index.h"
#include "module/common/pixel_depth.h"
#include "module/common/rgb_color.h"
#include "module/common/samplers.h"
#include "module/common/units.h"
#include "sdk/effect_api.h"

namespace orbulet {

template <PixelDepth kDepth>
struct DepthTraits;

template <>
struct DepthTraits<PixelDepth::DEPTH_8> {
  static constexpr PixelDepth kDepth = PixelDepth::DEPTH_8;
  static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB32;
  using Pixel = PF_Pixel;

  static auto AreaSampler(SuiteCache& suites) {
    return suites.Sampling8().area_sample;
  }
  static PF_Err Iterate(PF_InData* in_data, A_long progress_final,
                        void* refcon, PF_IteratePixel8Func pix_fn,
                        PF_EffectWorld* dst) {
    return in_data->utils->iterate(in_data, 0, progress_final, nullptr,
                                   nullptr, refcon, pix_fn, dst);
  }
  // The light's colour times `intensity`, channels taken to 0..1.
  static RgbColor LightColor(EffectCall& call, ParamIndex index, A_long time,
                             A_long step, A_u_long scale, double intensity) {
    const PF_Pixel c = SampleColor8(call.in_data, index, time, step, scale);
    const double factor = intensity * kPerChannel8;
    return {c.red * factor, c.green * factor, c.blue * factor};
  }
};

template <>
struct DepthTraits<PixelDepth::DEPTH_16> {
  static constexpr PixelDepth kDepth = PixelDepth::DEPTH_16;
  static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB64;
  using Pixel = PF_Pixel16;

  static auto AreaSampler(SuiteCache& suites) {
    return suites.Sampling16().area_sample16;
  }
  static PF_Err Iterate(PF_InData* in_data, A_long progress_final,
                        void* refcon, PF_IteratePixel16Func pix_fn,
                        PF_EffectWorld* dst) {
    return in_data->utils->iterate16(in_data, 0, progress_final, nullptr,
                                     nullptr, refcon, pix_fn, dst);
  }
  static RgbColor LightColor(EffectCall& call, ParamIndex index, A_long time,
                             A_long step, A_u_long scale, double intensity) {
    const PF_Pixel16 c = SampleColor16(call, index, time, step, scale);
    const double factor = intensity * kPerChannel16;
    return {c.red * factor, c.green * factor, c.blue * factor};
  }
};

template <>
struct DepthTraits<PixelDepth::DEPTH_FLOAT> {
  static constexpr PixelDepth kDepth = PixelDepth::DEPTH_FLOAT;
  static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB128;
  using Pixel = PF_PixelFloat;

  static auto AreaSampler(SuiteCache& suites) {
    return suites.SamplingFloat().area_sample_float;
  }
  static PF_Err Iterate(PF_InData* in_data, A_long progress_final,
                        void* refcon, PF_IteratePixelFloatFunc pix_fn,
                        PF_EffectWorld* dst) {
    return IterateFloatPixels(in_data, 0, progress_final, nullptr, nullptr,
                              refcon, pix_fn, dst);
  }
  // Float channels already run from 0 to 1.
  static RgbColor LightColor(EffectCall& call, ParamIndex index, A_long time,
                             A_long step, A_u_long scale, double intensity) {
    const PF_PixelFloat c = SampleColorFloat(call, index, time, step, scale);
    return {c.red * intensity, c.green * intensity, c.blue * intensity};
  }
};

// Calls f with the traits of `depth` (a value of DepthTraits<depth>).
template <typename F>
decltype(auto) WithDepth(PixelDepth depth, F&& f) {
  switch (depth) {
    case PixelDepth::DEPTH_16:
      return f(DepthTraits<PixelDepth::DEPTH_16>{});
    case PixelDepth::DEPTH_FLOAT:
      return f(DepthTraits<PixelDepth::DEPTH_FLOAT>{});
    case PixelDepth::DEPTH_8:
      break;
  }
  return f(DepthTraits<PixelDepth::DEPTH_8>{});
}

// The depth whose worlds have `format`; none for any other format.
inline std::optional<PixelDepth> DepthOfFormat(PF_PixelFormat format) {
  for (PixelDepth depth : {PixelDepth::DEPTH_8, PixelDepth::DEPTH_16,
                           PixelDepth::DEPTH_FLOAT}) {
    if (WithDepth(depth, [](auto traits) { return traits.kFormat; }) == format) {
      return depth;
    }
  }
  return std::nullopt;
}

}  // namespace orbulet
