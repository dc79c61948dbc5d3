// The pixel pass at the end of a render: filling the SurfaceContext and
// running the host's iteration of the render's depth with its surface routine.
#pragma once

#include "effect_api.h"
#include "common/effect_call.h"
#include "common/frame_values.h"
#include "surface/surface_context.h"

namespace orbulet {

// Acquires the depth's sampling suite (version 1) through the call's suite
// cache and takes its area sampler. Raises 516 when the host has no such suite.
void BeginSurfaceContext(EffectCall& call, PixelDepth depth,
                         SurfaceContext& context);

// Fills every remaining field but the model (set by the lighting set-up) from
// the frame's values, the field's world and the opacity factor.
void CompleteSurfaceContext(const EffectCall& call, const FrameValues& frame,
                            const PF_EffectWorld& field, double opacity_factor,
                            SurfaceContext& context);

// Runs the depth's iteration over the whole output world, progress 0 to the
// output's height; returns the iteration's result.
PF_Err RunPixelPass(EffectCall& call, PixelDepth depth,
                    SurfaceContext& context);

// The float iteration through a suite cache of its own, released before the
// call returns (also when an error unwinds through it).
PF_Err IterateFloatPixels(PF_InData* in_data, A_long progress_base,
                          A_long progress_final, PF_EffectWorld* src,
                          const PF_LRect* area, void* refcon,
                          PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst);

}  // namespace orbulet
