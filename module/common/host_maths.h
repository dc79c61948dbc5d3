// The host's maths callbacks as one value. Every sine, cosine, square root
// and power of the module goes through them, so that host and effect agree
// on every last bit; the algorithms receive this value rather than the
// host's records.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

struct HostMaths {
  double (*sin)(double);
  double (*cos)(double);
  double (*sqrt)(double);
  double (*pow)(double, double);
};

inline HostMaths HostMathsOf(const PF_InData& in_data) {
  const PF_ANSICallbacks& ansi = in_data.utils->ansi;
  return {ansi.sin, ansi.cos, ansi.sqrt, ansi.pow};
}

}  // namespace orbulet
