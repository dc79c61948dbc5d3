#include "module/common/samplers.h"

#include <bit>
#include <cstdint>

#include "module/common/units.h"

namespace orbulet {
namespace {

// 16.16 fixed point to double; the scaling by 2^-16 is exact.
constexpr double kFixedToDouble = 1.0 / kFixedOne;
// 65536 * 360 / 512: raw 16.16 degrees to 1/512 of a turn.
constexpr double kFixedDegreesPerSineStep = 46080.0;
// The single-precision 1/255 that the 8-bit fall-back multiplies by; spelled
// by its bit pattern so no compiler rounding choice can change it.
constexpr float kInverse255 = std::bit_cast<float>(std::uint32_t{0x3B808081u});
constexpr float kMaxChannel16 = 32768.0f;

// The record a sampler reads: cleared first, so a refused checkout reads as
// zero. The host's checkout and check-in statuses are not looked at.
PF_ParamDef CheckOut(const PF_InData* in_data, ParamIndex index, A_long time,
                     A_long time_step, A_u_long time_scale) {
  PF_ParamDef record{};
  in_data->inter.checkout_param(in_data->effect_ref, index, time, time_step,
                                time_scale, &record);
  in_data->inter.checkin_param(in_data->effect_ref, &record);
  return record;
}

// Hosts from interface 12.11 on can give a colour parameter's full-precision
// value; older ones only its 8-bit value.
bool HasFloatColors(const PF_SpecVersion& version) {
  return version.major > 12 || (version.major == 12 && version.minor >= 11);
}

// The full-precision colour through the colour suite, on hosts that have it.
// The record stays checked out while the suite reads it and is checked in on
// every way out once the checkout has returned, also when the suite cannot be
// acquired; a checkout that throws handed nothing out, so nothing is checked
// in, as with the other samplers. False, with nothing checked out, on older
// hosts, and false when the suite call fails: the caller then falls back to
// the 8-bit colour.
bool ReadFloatColor(EffectCall& call, ParamIndex index, A_long time,
                    A_long time_step, A_u_long time_scale,
                    PF_PixelFloat& color) {
  const PF_InData* in_data = call.in_data;
  if (!HasFloatColors(in_data->version)) return false;
  PF_ParamDef record{};
  in_data->inter.checkout_param(in_data->effect_ref, index, time, time_step,
                                time_scale, &record);
  PF_Err read = PF_Err_NONE;
  try {
    const PF_ColorParamSuite1& suite = call.suites.ColorParam();
    read = suite.PF_GetFloatingPointColorFromColorDef(in_data->effect_ref, &record, &color);
  } catch (...) {
    // A check-in that throws here replaces the exception rather than ending
    // the process, as a throw from a destructor would.
    in_data->inter.checkin_param(in_data->effect_ref, &record);
    throw;
  }
  in_data->inter.checkin_param(in_data->effect_ref, &record);
  return read == PF_Err_NONE;
}

A_u_short FloatToChannel16(float v) {
  const float x = v * kMaxChannel16;
  if (!(x > 0.0f)) return 0;  // also NaN, which has no integer value
  if (x >= kMaxChannel16) return PF_MAX_CHAN16;
  return static_cast<A_u_short>(x);
}

// (b * 32768 + 128) / 255 rounds 0..255 onto 0..32768 with 255 -> 32768.
A_u_short Byte8ToChannel16(A_u_char b) {
  return static_cast<A_u_short>((b * 32768 + 128) / 255);
}

}  // namespace

double SampleFixed(const PF_InData* in_data, ParamIndex index, A_long time,
                   A_long time_step, A_u_long time_scale) {
  const PF_ParamDef record =
      CheckOut(in_data, index, time, time_step, time_scale);
  return record.u.fd.value * kFixedToDouble;
}

Point SamplePoint(const PF_InData* in_data, ParamIndex index, A_long time,
                       A_long time_step, A_u_long time_scale) {
  const PF_ParamDef record =
      CheckOut(in_data, index, time, time_step, time_scale);
  return {record.u.td.x_value * kFixedToDouble,
          record.u.td.y_value * kFixedToDouble};
}

A_long SampleInt(const PF_InData* in_data, ParamIndex index, A_long time,
                 A_long time_step, A_u_long time_scale) {
  return CheckOut(in_data, index, time, time_step, time_scale).u.pd.value;
}

double SampleAngle(const PF_InData* in_data, ParamIndex index, A_long time,
                   A_long time_step, A_u_long time_scale) {
  const PF_ParamDef record =
      CheckOut(in_data, index, time, time_step, time_scale);
  return record.u.ad.value / kFixedDegreesPerSineStep;
}

PF_Pixel SampleColor8(const PF_InData* in_data, ParamIndex index, A_long time,
                      A_long time_step, A_u_long time_scale) {
  PF_Pixel color = CheckOut(in_data, index, time, time_step, time_scale).u.cd.value;
  // The colour control has no alpha of its own; the light is always opaque.
  color.alpha = PF_MAX_CHAN8;
  return color;
}

PF_PixelFloat SampleColorFloat(EffectCall& call, ParamIndex index, A_long time,
                               A_long time_step, A_u_long time_scale) {
  PF_PixelFloat color{};
  if (ReadFloatColor(call, index, time, time_step, time_scale, color)) {
    return color;
  }
  const PF_Pixel c =
      SampleColor8(call.in_data, index, time, time_step, time_scale);
  return {static_cast<float>(c.alpha) * kInverse255,
          static_cast<float>(c.red) * kInverse255,
          static_cast<float>(c.green) * kInverse255,
          static_cast<float>(c.blue) * kInverse255};
}

PF_Pixel16 SampleColor16(EffectCall& call, ParamIndex index, A_long time,
                         A_long time_step, A_u_long time_scale) {
  PF_PixelFloat color{};
  if (ReadFloatColor(call, index, time, time_step, time_scale, color)) {
    return {FloatToChannel16(color.alpha), FloatToChannel16(color.red),
            FloatToChannel16(color.green), FloatToChannel16(color.blue)};
  }
  const PF_Pixel c =
      SampleColor8(call.in_data, index, time, time_step, time_scale);
  return {Byte8ToChannel16(c.alpha), Byte8ToChannel16(c.red),
          Byte8ToChannel16(c.green), Byte8ToChannel16(c.blue)};
}

}  // namespace orbulet
