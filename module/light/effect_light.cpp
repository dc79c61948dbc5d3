#include "light/effect_light.h"

#include <cmath>

#include "common/param_index.h"
#include "common/samplers.h"
#include "common/units.h"
#include "light/host_lights.h"

namespace orbulet {

namespace {

// Choices of the Using popup.
constexpr A_long kUsingEffectLight = 1;
// Choices of the Light Type popup; any other value gives a distant light.
constexpr A_long kLightTypePoint = 2;

// Light Direction is a compass angle: 0 degrees above the layer (negative y),
// growing clockwise; Height tilts it out of the layer plane toward the
// viewer (positive) or behind the layer (negative).
Vector3 EffectLightDirection(const HostMaths& maths, double direction_deg,
                             double height) {
  const double theta = (180.0 - direction_deg) * kRadiansPerDegree;
  const double flat = 1.0 - std::fabs(height);
  Vector3 v{maths.sin(theta) * flat, maths.cos(theta) * flat, height};
  const double length = maths.sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
  if (length != 0.0) {
    const double inverse = 1.0 / length;
    v = Vector3{v.x * inverse, v.y * inverse, v.z * inverse};
  }
  return v;
}

// The light's colour: each channel of the sampled colour times `factor`.
template <typename Pixel>
RgbColor ScaledColor(const Pixel& color, double factor) {
  return {color.red * factor, color.green * factor, color.blue * factor};
}

}  // namespace

void SetUpFrameLighting(EffectCall& call, const FrameValues& frame,
                        std::unique_ptr<LightingModel>& model) {
  const PF_InData* in_data = call.in_data;
  const FrameTiming& timing = frame.timing;
  auto fixed = [&](ParamIndex index) {
    return SampleFixed(in_data, index, timing.current_time, timing.time_step,
                       timing.time_scale);
  };
  const double ambient = fixed(PARAM_AMBIENT);
  const double diffuse = fixed(PARAM_DIFFUSE);
  const double specular = fixed(PARAM_SPECULAR);
  const double roughness = fixed(PARAM_ROUGHNESS);
  const double metal = fixed(PARAM_METAL);
  model = std::make_unique<LightingModel>(
      frame.maths, ambient * kPercent, diffuse * kPercent, specular * kPercent,
      metal * kPercent, 1.0 / roughness);

  // Light positions, like the particles, are measured from the output
  // buffer's first pixel.
  model->SetPositionOffset(-(call.output->origin_x * frame.scale.to_working_x),
                           -(call.output->origin_y * frame.scale.to_working_y));

  const A_long using_choice =
      SampleInt(in_data, PARAM_LIGHT_USING, timing.current_time,
                timing.time_step, timing.time_scale);
  if (using_choice != kUsingEffectLight &&
      GatherHostLights(call, *model, timing.current_time, timing.time_scale)) {
    return;
  }
  BuildEffectLight(call, frame, *model);
}

void BuildEffectLight(EffectCall& call, const FrameValues& frame,
                      LightingModel& model) {
  const PF_InData* in_data = call.in_data;
  const A_long time = frame.timing.current_time;
  const A_long step = frame.timing.time_step;
  const A_u_long scale = frame.timing.time_scale;

  model.AddAmbientLight({1.0, 1.0, 1.0});

  const LightKind kind =
      SampleInt(in_data, PARAM_LIGHT_TYPE, time, step, scale) == kLightTypePoint
          ? LIGHT_POINT
          : LIGHT_DISTANT;
  const double height =
      SampleFixed(in_data, PARAM_LIGHT_HEIGHT, time, step, scale) * kPercent;
  const double direction_deg =
      SampleFixed(in_data, PARAM_LIGHT_DIRECTION, time, step, scale);
  const Point where =
      SamplePoint(in_data, PARAM_LIGHT_POSITION, time, step, scale);
  const double intensity =
      SampleFixed(in_data, PARAM_LIGHT_INTENSITY, time, step, scale) * kPercent;

  LightDescriptor light{};
  light.kind = kind;
  light.direction = EffectLightDirection(frame.maths, direction_deg, height);
  // At height 100 % a point light stands half the layer's width plus height
  // in front of it.
  light.position = Vector3{where.x * frame.scale.to_working_x,
                           where.y * frame.scale.to_working_y,
                           (frame.h + frame.w) * height * 0.5};

  // Float channels already run from 0 to 1; integer ones are also scaled by
  // one over their full value.
  switch (frame.depth) {
    case PixelDepth::DEPTH_FLOAT:
      light.color = ScaledColor(
          SampleColorFloat(call, PARAM_LIGHT_COLOR, time, step, scale),
          intensity);
      break;
    case PixelDepth::DEPTH_16:
      light.color = ScaledColor(
          SampleColor16(call, PARAM_LIGHT_COLOR, time, step, scale),
          intensity * kPerChannel16);
      break;
    case PixelDepth::DEPTH_8:
      light.color = ScaledColor(
          SampleColor8(in_data, PARAM_LIGHT_COLOR, time, step, scale),
          intensity * kPerChannel8);
      break;
  }
  model.AddLight(light);
}

}  // namespace orbulet
