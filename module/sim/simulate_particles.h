// Re-derives every particle alive at the frame's time from its batch's birth
// parameters and stamps it into the field. Called only when the lifetime in
// frames exceeds 1. Returns 0, or the non-zero result of the host's progress
// callback that cancelled the simulation.
#pragma once

#include "common/effect_call.h"
#include "common/frame_values.h"
#include "effect_api.h"
#include "sim/blob_sink.h"
#include "sim/emission_batch.h"
#include "sim/sine_table.h"
#include "surface/field_buffer.h"

namespace orbulet {

PF_Err SimulateParticles(EffectCall& call, const FrameValues& frame,
                         const SineTable& sines, FieldBuffer& field);

// The same walk with every blob handed to `sink` instead of the field.
PF_Err SimulateParticlesInto(EffectCall& call, const FrameValues& frame,
                             const SineTable& sines, BlobSink& sink);

}  // namespace orbulet
