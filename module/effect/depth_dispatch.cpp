#include "module/effect/depth_dispatch.h"

#include <optional>

#include "module/common/depth_traits.h"
#include "module/common/host_error.h"
#include "module/common/suite_cache.h"
#include "module/sim/render_frame.h"

namespace orbulet {

PF_PixelFormat QueryPixelFormat(EffectCall& call) {
  if (call.pixel_format != PF_PixelFormat_INVALID) return call.pixel_format;
  if (call.output == nullptr) return PF_PixelFormat_INVALID;

  // A cache of its own, so World Suite 2 is handed back at once and also
  // when a host callback raises; a refused suite falls back to the deep flag.
  SuiteCache suites(call.in_data->pica_basicP);
  const PF_WorldSuite2* world_suite = nullptr;
  try {
    world_suite = &suites.World2();
  } catch (const HostError&) {
  }
  if (world_suite != nullptr) {
    // A format the host leaves unanswered stays "badf" and fails the render.
    world_suite->PF_GetPixelFormat(call.output, &call.pixel_format);
  } else {
    call.pixel_format = (call.output->world_flags & PF_WorldFlag_DEEP)
                            ? PF_PixelFormat_ARGB64
                            : PF_PixelFormat_ARGB32;
  }
  return call.pixel_format;
}

PF_Err DispatchDepth(EffectCall& call) {
  const std::optional<PixelDepth> depth = DepthOfFormat(QueryPixelFormat(call));
  if (!depth) return PF_Err_BAD_CALLBACK_PARAM;
  return RenderFrame(call, *depth);
}

}  // namespace orbulet
