#include "module/sim/render_frame.h"

#include "module/common/frame_values.h"
#include "module/common/host_error.h"
#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/common/units.h"
#include "module/light/frame_lighting.h"
#include "module/sim/simulate_particles.h"
#include "module/sim/sine_table.h"
#include "module/surface/field_buffer.h"
#include "module/surface/pixel_iteration.h"
#include "module/surface/surface_context.h"
#include "module/surface/temp_world.h"

namespace orbulet {
namespace {

// Every pixel of the output to transparent black; the input is not copied.
PF_Err ClearOutput(const EffectCall& call) {
  return call.in_data->utils->fill(call.in_data->effect_ref, nullptr, nullptr,
                                   call.output);
}

}  // namespace

PF_Err RenderFrame(EffectCall& call, PixelDepth depth) {
  if (call.output == nullptr || call.input == nullptr) {
    RaiseError(PF_Err_BAD_CALLBACK_PARAM);
  }
  PF_InData* in_data = call.in_data;
  FrameValues frame = MakeFrameValues(call, depth);
  // Longevity is the only parameter read before the early outs.
  const double longevity =
      SampleFixed(in_data, PARAM_LONGEVITY, in_data->current_time,
                  in_data->local_time_step, in_data->time_scale);
  if (!SetLifetime(frame, longevity)) return ClearOutput(call);

  const SineTable sines(frame.maths);

  // Declared before the surface context so that the context (and its
  // lighting model) ends first and the field last, on every way out.
  TempWorld field_world(call);
  if (PF_Err err = CreateFieldBuffer(call, field_world)) return err;
  const PF_EffectWorld& field_pixels = *field_world.world();

  if (frame.lifetime_frames > 1.0) {
    FieldBuffer field = FieldBuffer::Over(field_pixels);
    if (PF_Err err = SimulateParticles(call, frame, sines, field)) return err;
  }

  SurfaceContext context;
  BeginSurfaceContext(call, depth, context);
  SetUpFrameLighting(call, frame, context.model);
  const double opacity =
      SampleFixed(in_data, PARAM_MATERIAL_OPACITY, frame.timing.current_time,
                  frame.timing.time_step, frame.timing.time_scale);
  CompleteSurfaceContext(call, frame, field_pixels, 1.0 - opacity * kPercent,
                         context);
  return RunPixelPass(call, depth, context);
}

}  // namespace orbulet
