// Re-derives every particle alive at the frame's time from its batch's birth
// parameters and stamps it into the field. Called only when the lifetime in
// frames exceeds 1. Returns 0, or the non-zero result of the host's progress
// callback that cancelled the simulation.
#pragma once

#include "module/common/effect_call.h"
#include "module/common/frame_values.h"
#include "sdk/effect_api.h"
#include "module/sim/blob_sink.h"
#include "module/sim/emission_batch.h"
#include "module/sim/sine_table.h"
#include "module/surface/field_buffer.h"

namespace orbulet {

PF_Err SimulateParticles(EffectCall& call, const FrameValues& frame,
                         const SineTable& sines, FieldBuffer& field);

// The same walk with every blob handed to `sink` instead of the field.
PF_Err SimulateParticlesInto(EffectCall& call, const FrameValues& frame,
                             const SineTable& sines, BlobSink& sink);

}  // namespace orbulet
