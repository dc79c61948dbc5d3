// Every expression keeps the operand order of the rule as first written:
// the positions, and with them the field, are fixed to the last bit.
#include "module/sim/motion_rules.h"

namespace orbulet {
namespace {

// Twirl and Vortex turn by direction * t / (t * extra + divisor).
constexpr double kTwirlDivisor = 16.0;
constexpr double kVortexDivisor = 8.0;
// Half the range of the angle units: the Direction modes point 0 degrees up.
constexpr double kHalfTurn = 256.0;
// Extra 1 spreads the Direction modes up to a quarter turn to either side.
constexpr double kQuarterTurn = 128.0;
// Jets leave against the producer's motion at (speed - 1.5) / 16 of it.
constexpr double kJetSpeedOffset = 1.5;
constexpr double kJetDriftScale = 0.0625;
constexpr double kJetScatterScale = 0.25;
constexpr double kJetSidewaysScale = 0.03125;
constexpr double kVortexRiseOffset = 8.0;
constexpr double kVortexRiseScale = 0.0625;
constexpr double kFireTurnDivisor = 20.0;
constexpr double kFireTurnOffset = 10.0;
constexpr double kFireScale = 0.125;
constexpr double kFireWobbleScale = 0.001953125;  // 1/512
constexpr double kFireRiseOffset = 0.5;

// From the emission point along velocity (vx, vy) per 1/30 second, falling
// by the gravity terms.
bool AlongLine(const Particle& particle, const ParticleTimes& t, double vx,
               double vy, Point& now, Point& open) {
  const double ex = particle.emit.x;
  const double ey = particle.emit.y;
  now = {ex + vx * t.tc, ey + vy * t.tc + t.gc};
  open = {ex + vx * t.to, ey + vy * t.to + t.go};
  return true;
}

// The Jets' random scatter, present only with a positive Extra.
void JetScatter(const Particle& particle, const EmissionBatch& batch,
                const SineTable& sines, double& jx, double& jy) {
  jx = 0.0;
  jy = 0.0;
  if (batch.extra > 0.0) {
    const double k = particle.speed * batch.extra * kJetScatterScale;
    jx = sines.Sin(particle.angle) * k;
    jy = sines.Cos(particle.angle) * k;
  }
}

// The four Direction modes: along the Direction, spread by Extra; the
// normalized ones at the full Velocity, the two-way ones backwards for the
// particles on the negative side.
template <bool kNormalized, bool kBothWays>
bool MoveAlongDirection(const Particle& particle, const EmissionBatch& batch,
                        const SineTable& sines, const ParticleTimes& t,
                        Point& now, Point& open) {
  const double v = batch.velocity;
  const double b = particle.spread * batch.extra * kQuarterTurn +
                   particle.direction + kHalfTurn;
  double s = kNormalized ? v : particle.speed * v;
  if (kBothWays && particle.side < 0.0) s = -s;
  return AlongLine(particle, t, sines.Sin(b) * s, sines.Cos(b) * s, now, open);
}

enum class Turning { kTwirl, kTwirly, kVortex };

// Twirl and Twirly turn a straight path by direction * t / (t * extra + 16),
// Twirly by speed times that; Vortex spirals up, its divisor 8 and its swing
// set by gravity.
template <Turning kKind>
bool MoveTurning(const Particle& particle, const EmissionBatch& batch,
                 const SineTable& sines, const ParticleTimes& t, Point& now,
                 Point& open) {
  const double ex = particle.emit.x;
  const double ey = particle.emit.y;
  const double x = batch.extra;
  const double v = batch.velocity;
  const double divisor =
      kKind == Turning::kVortex ? kVortexDivisor : kTwirlDivisor;
  const double dc = t.tc * x + divisor;
  const double db = t.to * x + divisor;
  if (dc == 0.0 || db == 0.0) return false;
  const double turn = kKind == Turning::kTwirly
                          ? particle.direction * particle.speed
                          : particle.direction;
  const double ac = turn * t.tc / dc + particle.angle;
  const double ab = turn * t.to / db + particle.angle;
  if (kKind == Turning::kVortex) {
    // Gravity sets the swing of the spiral, not a fall.
    const double up =
        (particle.speed + kVortexRiseOffset) * v * kVortexRiseScale;
    now = {ex + 2.0 * t.gc * sines.Sin(ac), ey - up * t.tc};
    open = {ex + 2.0 * t.go * sines.Sin(ab), ey - up * t.to};
  } else {
    const double s = particle.speed * v;
    now = {ex + sines.Sin(ac) * s * t.tc, ey + t.gc + sines.Cos(ac) * s * t.tc};
    open = {ex + sines.Sin(ab) * s * t.to, ey + t.go + sines.Cos(ab) * s * t.to};
  }
  return true;
}

}  // namespace

bool MoveExplosive(const Particle& particle, const EmissionBatch& batch,
                   const SineTable& sines, const ParticleTimes& t, Point& now,
                   Point& open) {
  const double s = particle.speed * batch.velocity;
  return AlongLine(particle, t, sines.Sin(particle.angle) * s,
                   sines.Cos(particle.angle) * s, now, open);
}

bool MoveFractalExplosive(const Particle& particle, const EmissionBatch& batch,
                          const SineTable& sines, const ParticleTimes& t,
                          Point& now, Point& open) {
  // Extra blends the particle's own speed with the batch's speed profile.
  const double e = batch.extra * 0.5;
  const double f = batch.fractal.Lookup(particle.angle * 0.5);
  const double s = ((1.0 - e) * particle.speed + e * f) * batch.velocity;
  return AlongLine(particle, t, sines.Sin(particle.angle) * s,
                   sines.Cos(particle.angle) * s, now, open);
}

bool MoveDirection(const Particle& particle, const EmissionBatch& batch,
                   const SineTable& sines, const ParticleTimes& t, Point& now,
                   Point& open) {
  return MoveAlongDirection<false, false>(particle, batch, sines, t, now, open);
}

bool MoveDirectionNormalized(const Particle& particle,
                             const EmissionBatch& batch, const SineTable& sines,
                             const ParticleTimes& t, Point& now, Point& open) {
  return MoveAlongDirection<true, false>(particle, batch, sines, t, now, open);
}

bool MoveBiDirectional(const Particle& particle, const EmissionBatch& batch,
                       const SineTable& sines, const ParticleTimes& t,
                       Point& now, Point& open) {
  return MoveAlongDirection<false, true>(particle, batch, sines, t, now, open);
}

bool MoveBiDirectionalNormalized(const Particle& particle,
                                 const EmissionBatch& batch,
                                 const SineTable& sines, const ParticleTimes& t,
                                 Point& now, Point& open) {
  return MoveAlongDirection<true, true>(particle, batch, sines, t, now, open);
}

bool MoveJet(const Particle& particle, const EmissionBatch& batch,
             const SineTable& sines, const ParticleTimes& t, Point& now,
             Point& open) {
  double jx, jy;
  JetScatter(particle, batch, sines, jx, jy);
  const double m = (particle.speed - kJetSpeedOffset) * kJetDriftScale;
  jx = jx + m * particle.drift.x;
  jy = jy + m * particle.drift.y;
  return AlongLine(particle, t, jx * batch.velocity, jy * batch.velocity, now,
                   open);
}

bool MoveJetSideways(const Particle& particle, const EmissionBatch& batch,
                     const SineTable& sines, const ParticleTimes& t,
                     Point& now, Point& open) {
  double jx, jy;
  JetScatter(particle, batch, sines, jx, jy);
  // Across the producer's motion: its drift turned a quarter turn.
  const double j = particle.spread * kJetSidewaysScale;
  jx = jx - j * particle.drift.y;
  jy = jy + j * particle.drift.x;
  return AlongLine(particle, t, jx * batch.velocity, jy * batch.velocity, now,
                   open);
}

bool MoveTwirl(const Particle& particle, const EmissionBatch& batch,
               const SineTable& sines, const ParticleTimes& t, Point& now,
               Point& open) {
  return MoveTurning<Turning::kTwirl>(particle, batch, sines, t, now, open);
}

bool MoveTwirly(const Particle& particle, const EmissionBatch& batch,
                const SineTable& sines, const ParticleTimes& t, Point& now,
                Point& open) {
  return MoveTurning<Turning::kTwirly>(particle, batch, sines, t, now, open);
}

bool MoveVortex(const Particle& particle, const EmissionBatch& batch,
                const SineTable& sines, const ParticleTimes& t, Point& now,
                Point& open) {
  return MoveTurning<Turning::kVortex>(particle, batch, sines, t, now, open);
}

bool MoveFire(const Particle& particle, const EmissionBatch& batch,
              const SineTable& sines, const ParticleTimes& t, Point& now,
              Point& open) {
  // Gravity lifts fire particles.
  const double ex = particle.emit.x;
  const double ey = particle.emit.y;
  const double v = batch.velocity;
  const double k = particle.direction / kFireTurnDivisor + kFireTurnOffset;
  const double pa = k * t.tc + particle.phase;
  const double pb = k * t.to + particle.phase;
  const double wx = sines.Sin(particle.angle) * v * kFireScale;
  const double amp =
      (particle.speed + 1.0) * batch.extra_span * kFireWobbleScale;
  const double up =
      (sines.Cos(particle.angle) + kFireRiseOffset) * v * kFireScale;
  now = {ex + (sines.Sin(pa) * amp + wx) * t.tc, ey - up * t.tc - t.gc};
  open = {ex + (sines.Sin(pb) * amp + wx) * t.to, ey - up * t.to - t.go};
  return true;
}

}  // namespace orbulet
