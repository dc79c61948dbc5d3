#include "module/common/iterate_float_pixels.h"

#include "module/common/suite_cache.h"

namespace orbulet {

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
