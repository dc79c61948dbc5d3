// The surface side of each output depth: which of the context's samplers it
// uses, its pixel routine, and how the routine reads and writes its pixels.
// These are the traits surface_pixel_routine.h describes; the pixel pass
// takes them by the depth.
#pragma once

#include "module/common/pixel_depth.h"
#include "module/common/saturating_trunc.h"
#include "module/common/units.h"
#include "sdk/effect_api.h"
#include "module/surface/surface_context.h"
#include "module/surface/surface_pixel.h"

namespace orbulet {

namespace surface_detail {

// Integer-depth channel out: v <= 0 gives 0, v >= max gives max, else trunc;
// not-a-number gives 0. Two selects rather than branches: fewer
// instructions on every channel of every covered pixel.
template <typename Channel, int kMax>
Channel ClampedChannel(double v) {
  const double above = v > 0.0 ? v : 0.0;
  const double clamped = above < kMax ? above : static_cast<double>(kMax);
  return static_cast<Channel>(static_cast<int32_t>(clamped));
}

}  // namespace surface_detail

template <PixelDepth kDepth>
struct SurfaceDepth;

// Channels 0 to 255.
template <>
struct SurfaceDepth<PixelDepth::DEPTH_8> {
  using Pixel = PF_Pixel;
  static constexpr PF_IteratePixel8Func kRoutine = SurfacePixel8;

  static auto& Sampler(SurfaceContext& context) { return context.area_sample8; }
  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample8;
  }
  static double ToUnit(A_u_char channel) { return channel * kPerChannel8; }
  static A_u_char ColorOut(double value) {
    return surface_detail::ClampedChannel<A_u_char, PF_MAX_CHAN8>(
        value * PF_MAX_CHAN8);
  }
  static A_u_char AlphaOut(double alpha) {
    return surface_detail::ClampedChannel<A_u_char, PF_MAX_CHAN8>(alpha);
  }
  static A_u_char RimOut(double alpha) {
    return static_cast<A_u_char>(SaturatingTrunc32(alpha));
  }
};

// Channels 0 to 32768.
template <>
struct SurfaceDepth<PixelDepth::DEPTH_16> {
  using Pixel = PF_Pixel16;
  static constexpr PF_IteratePixel16Func kRoutine = SurfacePixel16;

  static auto& Sampler(SurfaceContext& context) { return context.area_sample16; }
  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample16;
  }
  static double ToUnit(A_u_short channel) { return channel * kPerChannel16; }
  static A_u_short ColorOut(double value) {
    return surface_detail::ClampedChannel<A_u_short, PF_MAX_CHAN16>(
        value * PF_MAX_CHAN16);
  }
  static A_u_short AlphaOut(double alpha) {
    return surface_detail::ClampedChannel<A_u_short, PF_MAX_CHAN16>(alpha);
  }
  static A_u_short RimOut(double alpha) {
    return static_cast<A_u_short>(SaturatingTrunc32(alpha));
  }
};

// 1.0 is full. Colours go out unclamped, so over-bright highlights survive;
// alpha stays in [0, 1].
template <>
struct SurfaceDepth<PixelDepth::DEPTH_FLOAT> {
  using Pixel = PF_PixelFloat;
  static constexpr PF_IteratePixelFloatFunc kRoutine = SurfacePixelFloat;

  static auto& Sampler(SurfaceContext& context) {
    return context.area_sample_float;
  }
  static auto Sampler(const SurfaceContext& context) {
    return context.area_sample_float;
  }
  static double ToUnit(float channel) { return channel; }
  static float ColorOut(double value) { return static_cast<float>(value); }
  static float AlphaOut(double alpha) {
    if (alpha <= 0.0) return 0.0f;
    if (alpha >= 1.0) return 1.0f;
    return static_cast<float>(alpha);
  }
  static float RimOut(double alpha) { return static_cast<float>(alpha); }
};

}  // namespace orbulet
