// Unit conversions used across the module, each defined once.
#pragma once

namespace orbulet {

// Sliders shown as percent hold the percentage itself.
inline constexpr double kPercent = 0.01;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
// One over the full value of an 8-bit and of a 16-bit channel (0 to 255 and
// 0 to 32768), to take a channel to 0..1.
inline constexpr double kPerChannel8 = 0.00392156862745098;  // 1 / 255
inline constexpr double kPerChannel16 = 0.000030517578125;   // 1 / 32768
// One in the host's 16.16 fixed point. A power of two: multiplying or
// dividing by it (or by its inverse) is exact.
inline constexpr double kFixedOne = 65536.0;

}  // namespace orbulet
