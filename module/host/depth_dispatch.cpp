/*
 * Finds the pixel format of the call's output, maps it to a pixel depth and renders the frame at
 * that depth. A valid format is stored in the call, so later queries return it without asking the
 * host again.
 */
#include "host/depth_dispatch.h"

#include <optional>

#include "common/depth_traits.h"
#include "sim/render_frame.h"

namespace orbulet {

PF_PixelFormat QueryPixelFormat(EffectCall& call) {
  if (call.pixel_format != PF_PixelFormat_INVALID) return call.pixel_format;
  if (call.output == nullptr) return PF_PixelFormat_INVALID;

  const SPBasicSuite* basic = call.in_data->pica_basicP;
  const void* suite = nullptr;
  const A_Err err =
      basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
  if (err == PF_Err_NONE && suite != nullptr) {
    // A format the host leaves unanswered stays "badf" and fails the render.
    static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(
        call.output, &call.pixel_format);
  } else {
    // Without the suite only the world's deep flag is left to go by, which tells 16 bits per
    // channel from 8 but cannot report float.
    call.pixel_format = (call.output->world_flags & PF_WorldFlag_DEEP)
                            ? PF_PixelFormat_ARGB64
                            : PF_PixelFormat_ARGB32;
  }
  if (suite != nullptr) {
    basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
  }
  return call.pixel_format;
}

PF_Err DispatchDepth(EffectCall& call) {
  const std::optional<PixelDepth> depth = DepthOfFormat(QueryPixelFormat(call));
  if (!depth) return PF_Err_BAD_CALLBACK_PARAM;
  return RenderFrame(call, *depth);
}

}  // namespace orbulet
