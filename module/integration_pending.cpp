// TEMPORARY: placeholders so the shared build links while the pieces below are
// being written. Each is deleted by whoever implements it. Must be empty (and
// removed) before release.
#include "host/samplers.h"
#include "light/effect_light.h"
#include "sim/render_frame.h"
#include "surface/pixel_iteration.h"

namespace orbulet {

PF_Err RenderFrame8(EffectCall&) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }
PF_Err RenderFrame16(EffectCall&) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }
PF_Err RenderFrameFloat(EffectCall&) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }

void BeginSurfaceContext(EffectCall&, PixelDepth, SurfaceContext&) {}
void CompleteSurfaceContext(const EffectCall&, const FrameValues&,
                            const PF_EffectWorld&, double, SurfaceContext&) {}
PF_Err RunPixelPass(EffectCall&, PixelDepth, SurfaceContext&) {
  return PF_Err_INTERNAL_STRUCT_DAMAGED;
}
void SetUpFrameLighting(EffectCall&, const FrameValues&,
                        std::unique_ptr<LightingModel>&) {}

}  // namespace orbulet
