// The composition suites over a Composition (composition.h):
// "AEGP PF Interface Suite" 1, "AEGP Layer Suite" 5, "AEGP Light Suite" 1 and
// "AEGP Stream Suite" 4. Reserved slots are null.
//
// - The effect's layer is layer ContextOf(effect_ref).composition_layer_index
//   of ContextOf(effect_ref).composition; with no composition the effect has
//   no layer (a null handle, no error).
// - Effect time is composition time: the effect's layer starts at time 0,
//   so a time converts unchanged, and layer time equals composition time.
// - Layers answer from their CompositionLayer: object type, light type,
//   layer-to-world matrix (light_matrix.h, the same at every time), video
//   activity at a time (start <= t < end) and the streams 16 intensity
//   (percent, one-dimensional), 17 colour, 18 cone angle (degrees) and
//   19 cone feather (percent). Other streams, light queries on a layer that
//   is not a light, an index out of range, a time scale of 0 and missing
//   arguments give PF_Err_BAD_CALLBACK_PARAM; an empty index gives a null
//   layer without error.
// Every call on a composition or one of its layers counts toward its fault
// injection (Composition::FailCall), and every call toward the host calls of
// the call running on the thread (call_faults.h).
#pragma once

#include "sdk/effect_api.h"

namespace host {

const AEGP_PFInterfaceSuite1& PFInterfaceSuiteTable();
const AEGP_LayerSuite5& LayerSuiteTable();
const AEGP_LightSuite1& LightSuiteTable();
const AEGP_StreamSuite4& StreamSuiteTable();

}  // namespace host
