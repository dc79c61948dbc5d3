/*
 * Derives the numbers a render is described with from its settings: times in units of the rate's
 * scale, sizes and rectangles in downsampled pixels. The functions keep no state, and optional
 * settings fall back to values computed from the frame rate. Sizes are rounded up and regions
 * outward, so a partly covered pixel is included.
 */
#include "host/core/session/render_settings.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

constexpr A_long kDefaultSeconds = 10;

// The number must fill the whole text: parsing "29.97" stops at the point and is rejected, as is
// an empty text. The upper limit lets the result fit both the signed and the unsigned 32-bit
// field. `whole` is only quoted in the message.
long long ParsePositive(std::string_view text, std::string_view whole) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0 ||
      value > 0x7FFFFFFF) {
    throw std::invalid_argument("frame rate must be a positive integer or a ratio such as "
                                "30000/1001: '" + std::string(whole) + "'");
  }
  return value;
}

}  // namespace

FrameRate ParseFrameRate(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    return {static_cast<A_u_long>(ParsePositive(text, text)), 1};
  }
  // A second slash stays in the right-hand text and fails there, as does a missing number on
  // either side.
  return {static_cast<A_u_long>(ParsePositive(text.substr(0, slash), text)),
          static_cast<A_long>(ParsePositive(text.substr(slash + 1), text))};
}

A_long TimeStepOf(const RenderSettings& settings) {
  return settings.time_step.value_or(settings.rate.step);
}

A_long LocalTimeStepOf(const RenderSettings& settings) {
  return settings.local_time_step.value_or(settings.rate.step);
}

A_long TimeOfFrame(A_long frame, const FrameRate& rate) { return frame * rate.step; }

// Only the scale counts, so the result need not fall on a frame's start: 2 seconds at 30000/1001
// are 60000, which is no multiple of 1001.
A_long TimeOfSeconds(double seconds, const FrameRate& rate) {
  return static_cast<A_long>(std::lround(seconds * rate.scale));
}

// The default of 180 degrees is 0.5, or 32768 in 16.16.
PF_Fixed ShutterAngleFixed(double degrees) { return ToFixed(degrees / 360.0); }

A_long DownsampledSize(A_long full, PF_RationalScale downsample) {
  if (downsample.num <= 0 || downsample.den == 0) {
    throw std::invalid_argument("downsample factors must be positive");
  }
  // The same rounding as in Downsample, so that a frame sized here matches the downsampled layer:
  // 101 at 1/2 gives 51 in both.
  return static_cast<A_long>((static_cast<long long>(full) * downsample.num +
                              downsample.den - 1) / downsample.den);
}

PF_LRect RequestRect(const RenderSettings& settings, A_long layer_width,
                     A_long layer_height) {
  const PF_RationalScale dx = settings.downsample_x;
  const PF_RationalScale dy = settings.downsample_y;
  if (!settings.region) {
    return {0, 0, DownsampledSize(layer_width, dx), DownsampledSize(layer_height, dy)};
  }
  const PF_LRect r = *settings.region;
  // Integer division truncates toward zero, so negative values need a branch of their own to round
  // down: -3 at 1/2 gives -((3 + 1) / 2) = -2.
  auto down = [](A_long v, PF_RationalScale s) {
    const long long p = static_cast<long long>(v) * s.num;
    const long long d = static_cast<long long>(s.den);
    return static_cast<A_long>(p >= 0 ? p / d : -((-p + d - 1) / d));
  };
  // Here the negative branch can rely on truncation: -3 at 1/2 gives -1, while 3 gives 2. The
  // region is not clipped to the layer.
  auto up = [](A_long v, PF_RationalScale s) {
    const long long p = static_cast<long long>(v) * s.num;
    const long long d = static_cast<long long>(s.den);
    return static_cast<A_long>(p >= 0 ? (p + d - 1) / d : -((-p) / d));
  };
  return {down(r.left, dx), down(r.top, dy), up(r.right, dx), up(r.bottom, dy)};
}

A_long TotalTimeOf(const RenderSettings& settings) {
  return settings.total_time.value_or(
      static_cast<A_long>(settings.rate.scale) * kDefaultSeconds);
}

}  // namespace host
