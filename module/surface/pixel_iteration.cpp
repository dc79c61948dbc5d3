#include "surface/pixel_iteration.h"

#include "common/suite_cache.h"
#include "surface/surface_pixel.h"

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
  // Each suite's third operation is its area sampler.
  switch (depth) {
    case PixelDepth::DEPTH_8:
      context.area_sample8 = call.suites.Sampling8().area_sample;
      break;
    case PixelDepth::DEPTH_16:
      context.area_sample16 = call.suites.Sampling16().area_sample16;
      break;
    case PixelDepth::DEPTH_FLOAT:
      context.area_sample_float = call.suites.SamplingFloat().area_sample_float;
      break;
  }
}

void CompleteSurfaceContext(const EffectCall& call, const FrameValues& frame,
                            const PF_EffectWorld& field, double opacity_factor,
                            SurfaceContext& context) {
  const PixelScale& scale = frame.scale;
  context.opacity_factor = opacity_factor;
  context.displacement = frame.w * kDisplacementPerWidth;
  context.high_quality = call.high_quality;
  context.field = &field;
  context.field_stride = field.rowbytes / 4;
  context.max_x = frame.in_w - 1.0;
  context.max_y = frame.in_h - 1.0;
  context.step_x = scale.to_working_x;
  context.step_y = scale.to_working_y;
  context.to_fixed_x = scale.to_buffer_x_fixed;
  context.to_fixed_y = scale.to_buffer_y_fixed;
  context.slope_x = scale.to_buffer_x * kSlopeGain;
  context.slope_y = scale.to_buffer_y * kSlopeGain;
  context.offset_x = frame.buffer_offset.x;
  context.offset_y = frame.buffer_offset.y;
  context.effect_ref = call.in_data->effect_ref;
  context.samp = PF_SampPB{};
  context.samp.src = call.input;
  context.maths = frame.maths;
}

PF_Err RunPixelPass(EffectCall& call, PixelDepth depth,
                    SurfaceContext& context) {
  PF_InData* in_data = call.in_data;
  PF_EffectWorld* output = call.output;
  switch (depth) {
    case PixelDepth::DEPTH_8:
      return in_data->utils->iterate(in_data, 0, output->height, nullptr,
                                     nullptr, &context, SurfacePixel8, output);
    case PixelDepth::DEPTH_16:
      return in_data->utils->iterate16(in_data, 0, output->height, nullptr,
                                       nullptr, &context, SurfacePixel16,
                                       output);
    case PixelDepth::DEPTH_FLOAT:
      return IterateFloatPixels(in_data, 0, output->height, nullptr, nullptr,
                                &context, SurfacePixelFloat, output);
  }
  return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err IterateFloatPixels(PF_InData* in_data, A_long progress_base,
                          A_long progress_final, PF_EffectWorld* src,
                          const PF_LRect* area, void* refcon,
                          PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst) {
  // A cache of its own: the float iteration suite is held only for this
  // call, and the destructor hands it back also when an error unwinds. A
  // host without a basic suite makes the acquisition raise 516.
  SuiteCache suites(in_data->pica_basicP);
  return suites.IterateFloat().iterate(in_data, progress_base, progress_final,
                                       src, area, refcon, pix_fn, dst);
}

}  // namespace orbulet
