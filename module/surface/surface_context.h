// The reference record of one pixel iteration. It is complete before the
// iteration starts and only read during it, so the host may run the surface
// routine on several threads. It owns the frame's lighting model.
#pragma once

#include <memory>

#include "module/common/host_maths.h"
#include "module/common/point.h"
#include "sdk/effect_api.h"
#include "module/light/lighting_model.h"
#include "module/surface/field_buffer.h"

namespace orbulet {

struct SurfaceContext {
  std::unique_ptr<LightingModel> model;
  double opacity_factor = 0;  // 1 - Material Opacity in percent * kPercent
  double displacement = 0;    // working units per unit of normal x and y
  bool high_quality = false;
  // Held by value, so that a pixel reaches the field's rows in one step.
  FieldBuffer field{};
  A_long field_stride = 0;  // floats per field row
  double max_x = 0, max_y = 0;  // input extent in working units, minus 1
  double step_x = 0, step_y = 0;  // working units per output column / row
  double to_fixed_x = 0, to_fixed_y = 0;  // working units to 16.16 input px
  double slope_x = 0, slope_y = 0;        // factors of the field differences
  Point offset{};  // working position of output pixel (0, 0)
  PF_ProgPtr effect_ref = nullptr;
  PF_SampPB samp{};  // src = the input world
  HostMaths maths{};
  // The area sampler of the render's depth; only that depth's one is set.
  PF_Err (*area_sample8)(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*,
                         PF_Pixel*) = nullptr;
  PF_Err (*area_sample16)(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*,
                          PF_Pixel16*) = nullptr;
  PF_Err (*area_sample_float)(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*,
                              PF_PixelFloat*) = nullptr;
};

}  // namespace orbulet
