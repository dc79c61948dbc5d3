// "PF Sampling8 Suite", "PF Sampling16 Suite" and "PF SamplingFloat Suite",
// version 1. Each samples params->src (the world must be of the suite's
// depth) at x, y in 16.16 fixed-point source pixels and writes the result to
// *dst:
// - nn_sample: the nearest pixel (point_sampling.h);
// - subpixel_sample: bilinear interpolation (point_sampling.h);
// - area_sample: bilinear when both radii are zero, otherwise the box average
//   of area_sampling.h over x_radius, y_radius (16.16 source pixels). The box
//   average reads the world's summed-area table from the call's
//   SamplingCache (ContextOf(effect_ref).sampling); without one it fails with
//   PF_Err_BAD_CALLBACK_PARAM. params->area is not read: the covered area
//   follows from the radii and the world's edges.
// A missing record, world or destination gives PF_Err_BAD_CALLBACK_PARAM.
// Every operation may be called from many threads at once.
//
// The counted tables count each call at the call's fault points
// (call_faults.h), so that a test can make the k-th sample fail; the host
// hands them out only to calls whose fault points are armed, since the
// count's look-up costs a sampler called once per covered pixel about a
// tenth of its instructions.
#pragma once

#include "sdk/effect_api.h"

namespace host {

enum class SamplingCount { kCounted, kUncounted };

const PF_Sampling8Suite1& Sampling8SuiteTable(SamplingCount count = SamplingCount::kCounted);
const PF_Sampling16Suite1& Sampling16SuiteTable(SamplingCount count = SamplingCount::kCounted);
const PF_SamplingFloatSuite1& SamplingFloatSuiteTable(
    SamplingCount count = SamplingCount::kCounted);

}  // namespace host
