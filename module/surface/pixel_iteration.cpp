#include "module/surface/pixel_iteration.h"

#include "module/common/depth_traits.h"
#include "module/surface/surface_depth.h"

namespace orbulet {

namespace {

// How far the sample moves per unit of the normal's x and y, as a share of
// the layer's working width: a lens strong enough to show the layer bent
// through the blob without folding it over at ordinary blob sizes.
constexpr double kDisplacementPerWidth = 0.125;
// The field differences of neighbouring buffer pixels, per working unit,
// steepened so that the rim tilts the normal well before the zero level.
constexpr double kSlopeGain = 4.0;

}  // namespace

void BeginSurfaceContext(EffectCall& call, PixelDepth depth,
                         SurfaceContext& context) {
  WithDepth(depth, [&](auto traits) {
    SurfaceDepth<decltype(traits)::kDepth>::Sampler(context) =
        traits.AreaSampler(call.suites);
  });
}

void CompleteSurfaceContext(const EffectCall& call, const FrameValues& frame,
                            const PF_EffectWorld& field, double opacity_factor,
                            SurfaceContext& context) {
  const PixelScale& scale = frame.scale;
  context.opacity_factor = opacity_factor;
  context.displacement = frame.w * kDisplacementPerWidth;
  context.high_quality = call.high_quality;
  context.field = FieldBuffer::Over(field);
  context.field_stride = field.rowbytes / 4;
  context.max_x = frame.in_w - 1.0;
  context.max_y = frame.in_h - 1.0;
  context.step_x = scale.to_working_x;
  context.step_y = scale.to_working_y;
  context.to_fixed_x = scale.to_buffer_x_fixed;
  context.to_fixed_y = scale.to_buffer_y_fixed;
  context.slope_x = scale.to_buffer_x * kSlopeGain;
  context.slope_y = scale.to_buffer_y * kSlopeGain;
  context.offset = frame.buffer_offset;
  context.effect_ref = call.in_data->effect_ref;
  context.samp = PF_SampPB{};
  context.samp.src = call.input;
  context.maths = frame.maths;
}

PF_Err RunPixelPass(EffectCall& call, PixelDepth depth,
                    SurfaceContext& context) {
  return WithDepth(depth, [&](auto traits) {
    return traits.Iterate(call.in_data, call.output->height, &context,
                          SurfaceDepth<decltype(traits)::kDepth>::kRoutine, call.output);
  });
}

}  // namespace orbulet
