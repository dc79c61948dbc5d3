// Host-internal: every function the host hands the module goes through
// Guarded, so that no exception of the host (a failed allocation, a lock that
// cannot be taken) unwinds into the module, which is C on the other side of
// the interface. The exception becomes the interface's error: out of memory
// for a failed allocation, a damaged structure for anything else.
#pragma once

#include <new>

#include "sdk/effect_api.h"

namespace host {

template <auto Function>
struct Guard;

template <typename... Args, A_Err (*Function)(Args...)>
struct Guard<Function> {
  static A_Err Call(Args... args) noexcept {
    try {
      return Function(args...);
    } catch (const std::bad_alloc&) {
      return PF_Err_OUT_OF_MEMORY;
    } catch (...) {
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
  }
};

// &Guard<F>::Call: F with every exception turned into its error code.
template <auto Function>
inline constexpr auto Guarded = &Guard<Function>::Call;

}  // namespace host
