/*
 * Overwrites the version but merges both flag words, so bits already set survive.
 */
#include "module/effect/global_setup.h"

namespace orbulet {

PF_Err GlobalSetUp(PF_OutData* out_data) {
  out_data->my_version = kModuleVersion;
  out_data->out_flags |= kGlobalOutFlags;
  out_data->out_flags2 |= kGlobalOutFlags2;
  return PF_Err_NONE;
}

}  // namespace orbulet
