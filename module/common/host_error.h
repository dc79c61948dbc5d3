// Failures deep inside a command are thrown rather than returned, so that the
// resources of every scope on the way out are released by their destructors.
// MainEntry turns them back into the host's error codes: HostError carries a
// code of its own, std::bad_alloc becomes PF_Err_OUT_OF_MEMORY and anything
// else PF_Err_BAD_CALLBACK_PARAM.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

struct HostError {
  PF_Err code;
};

[[noreturn]] inline void RaiseError(PF_Err code) { throw HostError{code}; }

}  // namespace orbulet
