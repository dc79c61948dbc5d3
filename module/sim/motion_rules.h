// The motion rule of every animation mode: where a born particle is now and
// where it was when the shutter opened. Each rule is one row's entry of the
// animation mode table (animation_modes.h); PlaceParticle picks it by the
// batch's mode.
#pragma once

#include "module/common/point.h"
#include "module/sim/emission_batch.h"
#include "module/sim/particle.h"
#include "module/sim/sine_table.h"

namespace orbulet {

// Effective times and gravity terms of the current (c) and shutter-open (o)
// positions, in 1/30 second.
struct ParticleTimes {
  double tc, to, gc, go;
};

// Fills the two ends of the particle's blob; false when the rule places no
// blob for this particle.
using MotionRule = bool (*)(const Particle& particle, const EmissionBatch& batch,
                            const SineTable& sines, const ParticleTimes& t,
                            Point& now, Point& open);

// Straight lines under gravity.
bool MoveExplosive(const Particle&, const EmissionBatch&, const SineTable&,
                   const ParticleTimes&, Point&, Point&);
bool MoveFractalExplosive(const Particle&, const EmissionBatch&,
                          const SineTable&, const ParticleTimes&, Point&,
                          Point&);
bool MoveDirection(const Particle&, const EmissionBatch&, const SineTable&,
                   const ParticleTimes&, Point&, Point&);
bool MoveDirectionNormalized(const Particle&, const EmissionBatch&,
                             const SineTable&, const ParticleTimes&, Point&,
                             Point&);
bool MoveBiDirectional(const Particle&, const EmissionBatch&, const SineTable&,
                       const ParticleTimes&, Point&, Point&);
bool MoveBiDirectionalNormalized(const Particle&, const EmissionBatch&,
                                 const SineTable&, const ParticleTimes&,
                                 Point&, Point&);
bool MoveJet(const Particle&, const EmissionBatch&, const SineTable&,
             const ParticleTimes&, Point&, Point&);
bool MoveJetSideways(const Particle&, const EmissionBatch&, const SineTable&,
                     const ParticleTimes&, Point&, Point&);
// Turning paths; false where the turn's divisor is 0.
bool MoveTwirl(const Particle&, const EmissionBatch&, const SineTable&,
               const ParticleTimes&, Point&, Point&);
bool MoveTwirly(const Particle&, const EmissionBatch&, const SineTable&,
                const ParticleTimes&, Point&, Point&);
bool MoveVortex(const Particle&, const EmissionBatch&, const SineTable&,
                const ParticleTimes&, Point&, Point&);
// Rising and wobbling.
bool MoveFire(const Particle&, const EmissionBatch&, const SineTable&,
              const ParticleTimes&, Point&, Point&);

}  // namespace orbulet
