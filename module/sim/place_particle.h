// Where a born particle is now and where it was when the shutter opened, by
// its batch's animation mode; the segment between the two is one blob.
#pragma once

#include "module/sim/blob_sink.h"
#include "module/sim/emission_batch.h"
#include "module/sim/particle.h"
#include "module/sim/sine_table.h"

namespace orbulet {

// Computes the two positions and hands the blob to the sink once, or not at
// all for a mode without a motion rule or a Twirl or Vortex divisor of 0.
// With high_quality the forces use the particle's own age within its frame.
void PlaceParticle(const Particle& particle, const EmissionBatch& batch,
                   const SineTable& sines, bool high_quality, BlobSink& sink);

}  // namespace orbulet
