// The draws of one candidate particle of a batch.
#pragma once

#include "module/sim/emission_batch.h"
#include "module/sim/particle.h"
#include "module/sim/particle_random.h"

namespace orbulet {

// Candidate `index` of the batch: one draw when its first test fails, three
// when its disk point falls outside the unit circle, nine when it is born.
// True, with the particle filled, when it is born.
bool DrawParticle(ParticleRandom& random, const EmissionBatch& batch,
                  double index, Particle& particle);

}  // namespace orbulet
