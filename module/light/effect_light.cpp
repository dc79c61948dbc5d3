#include "module/light/effect_light.h"

#include <cmath>

#include "module/common/depth_traits.h"
#include "module/common/light_choices.h"
#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/common/units.h"

namespace orbulet {

namespace {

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

}  // namespace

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

  light.color = WithDepth(frame.depth, [&](auto traits) {
    return traits.LightColor(call, PARAM_LIGHT_COLOR, time, step, scale,
                             intensity);
  });
  model.AddLight(light);
}

}  // namespace orbulet
