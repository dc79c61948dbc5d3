/*
 * Samples the shading parameters at the frame's time, builds the lighting model and fills it with
 * lights. AddLight applies the material factors and the position offset while storing a light, so
 * both must be set before the first one is offered.
 */
#include "module/light/frame_lighting.h"

#include "module/common/light_choices.h"
#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/common/units.h"
#include "module/light/effect_light.h"
#include "module/light/host_lights.h"

namespace orbulet {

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
  // The highlight exponent is the reciprocal of Roughness: 0.05 gives 20, and 2 or more ends at
  // the model's floor of 0.5.
  model = std::make_unique<LightingModel>(
      frame.maths, ambient * kPercent, diffuse * kPercent, specular * kPercent,
      metal * kPercent, 1.0 / roughness);

  // Light positions, like the particles, are measured from the output
  // buffer's first pixel.
  model->SetPositionOffset({-(call.output->origin_x * frame.scale.to_working_x),
                            -(call.output->origin_y * frame.scale.to_working_y)});

  const A_long using_choice =
      SampleInt(in_data, PARAM_LIGHT_USING, timing.current_time,
                timing.time_step, timing.time_scale);
  // Effect Light skips the composition walk; otherwise a composition without lights, or a host
  // error, falls through to the effect's own light.
  if (using_choice != kUsingEffectLight &&
      GatherHostLights(call, *model, timing.current_time, timing.time_scale)) {
    return;
  }
  BuildEffectLight(call, frame, *model);
}

}  // namespace orbulet
