// The pixel pass at the end of a render: filling the SurfaceContext and
// running the host's iteration of the render's depth with its surface routine.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/frame_values.h"
#include "sdk/effect_api.h"
#include "module/surface/surface_context.h"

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

}  // namespace orbulet
