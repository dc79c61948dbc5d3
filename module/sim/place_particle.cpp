#include "sim/place_particle.h"

#include "sim/animation_mode.h"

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
// Radius: half to all of the blob size.
constexpr double kRadiusOffset = 0.5;

// Effective times and gravity terms of the current (c) and shutter-open (o)
// positions.
struct Times {
  double tc, to, gc, go;
};

Times ParticleTimes(const Particle& particle, const EmissionBatch& batch,
                    bool high_quality) {
  if (!high_quality) return {batch.tc, batch.to, batch.gc, batch.go};
  // A particle born earlier within its batch's frame is older by Q.
  const double t1 = batch.a30 + particle.batch_fraction;
  const double t2 = batch.o30 + particle.batch_fraction;
  const double g = batch.gravity;
  if (batch.resistance == 0.0) return {t1, t2, t1 * t1 * g, t2 * t2 * g};
  const double tc = t1 / (t1 * batch.resistance + 1.0);
  const double to = t2 / (t2 * batch.resistance + 1.0);
  return {tc, to, tc * t1 * g, to * t2 * g};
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

// The velocity per 1/30 second of the modes that move along a straight
// line under gravity; false for the other modes.
bool LinearVelocity(const Particle& particle, const EmissionBatch& batch,
                    const SineTable& sines, double& vx, double& vy) {
  const double v = batch.velocity;
  const double x = batch.extra;
  switch (batch.mode) {
    case ANIMATION_EXPLOSIVE: {
      const double s = particle.speed * v;
      vx = sines.Sin(particle.angle) * s;
      vy = sines.Cos(particle.angle) * s;
      return true;
    }
    case ANIMATION_FRACTAL_EXPLOSIVE: {
      const double e = x * 0.5;
      const double f = batch.fractal.Lookup(particle.angle * 0.5);
      const double s = ((1.0 - e) * particle.speed + e * f) * v;
      vx = sines.Sin(particle.angle) * s;
      vy = sines.Cos(particle.angle) * s;
      return true;
    }
    case ANIMATION_DIRECTION:
    case ANIMATION_DIRECTION_NORMALIZED:
    case ANIMATION_BI_DIRECTIONAL:
    case ANIMATION_BI_DIRECTIONAL_NORMALIZED: {
      const double b =
          particle.spread * x * kQuarterTurn + particle.direction + kHalfTurn;
      const bool normalized = batch.mode == ANIMATION_DIRECTION_NORMALIZED ||
                              batch.mode == ANIMATION_BI_DIRECTIONAL_NORMALIZED;
      const bool both_ways = batch.mode == ANIMATION_BI_DIRECTIONAL ||
                             batch.mode == ANIMATION_BI_DIRECTIONAL_NORMALIZED;
      double s = normalized ? v : particle.speed * v;
      if (both_ways && particle.side < 0.0) s = -s;
      vx = sines.Sin(b) * s;
      vy = sines.Cos(b) * s;
      return true;
    }
    case ANIMATION_JET: {
      double jx, jy;
      JetScatter(particle, batch, sines, jx, jy);
      const double m = (particle.speed - kJetSpeedOffset) * kJetDriftScale;
      jx = jx + m * particle.drift_x;
      jy = jy + m * particle.drift_y;
      vx = jx * v;
      vy = jy * v;
      return true;
    }
    case ANIMATION_JET_SIDEWAYS: {
      double jx, jy;
      JetScatter(particle, batch, sines, jx, jy);
      const double j = particle.spread * kJetSidewaysScale;
      jx = jx - j * particle.drift_y;
      jy = jy + j * particle.drift_x;
      vx = jx * v;
      vy = jy * v;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void PlaceParticle(const Particle& particle, const EmissionBatch& batch,
                   const SineTable& sines, bool high_quality, BlobSink& sink) {
  const Times t = ParticleTimes(particle, batch, high_quality);
  const double ex = particle.emit_x;
  const double ey = particle.emit_y;
  const double x = batch.extra;
  const double v = batch.velocity;
  Point a{}, b{};

  double vx, vy;
  if (LinearVelocity(particle, batch, sines, vx, vy)) {
    a = {ex + vx * t.tc, ey + vy * t.tc + t.gc};
    b = {ex + vx * t.to, ey + vy * t.to + t.go};
  } else {
    switch (batch.mode) {
      case ANIMATION_TWIRL:
      case ANIMATION_TWIRLY:
      case ANIMATION_VORTEX: {
        const double divisor =
            batch.mode == ANIMATION_VORTEX ? kVortexDivisor : kTwirlDivisor;
        const double dc = t.tc * x + divisor;
        const double db = t.to * x + divisor;
        if (dc == 0.0 || db == 0.0) return;
        const double turn = batch.mode == ANIMATION_TWIRLY
                                ? particle.direction * particle.speed
                                : particle.direction;
        const double ac = turn * t.tc / dc + particle.angle;
        const double ab = turn * t.to / db + particle.angle;
        if (batch.mode == ANIMATION_VORTEX) {
          // Gravity sets the swing of the spiral, not a fall.
          const double up =
              (particle.speed + kVortexRiseOffset) * v * kVortexRiseScale;
          a = {ex + 2.0 * t.gc * sines.Sin(ac), ey - up * t.tc};
          b = {ex + 2.0 * t.go * sines.Sin(ab), ey - up * t.to};
        } else {
          const double s = particle.speed * v;
          a = {ex + sines.Sin(ac) * s * t.tc, ey + t.gc + sines.Cos(ac) * s * t.tc};
          b = {ex + sines.Sin(ab) * s * t.to, ey + t.go + sines.Cos(ab) * s * t.to};
        }
        break;
      }
      case ANIMATION_FIRE: {
        // Gravity lifts fire particles.
        const double k = particle.direction / kFireTurnDivisor + kFireTurnOffset;
        const double pa = k * t.tc + particle.phase;
        const double pb = k * t.to + particle.phase;
        const double wx = sines.Sin(particle.angle) * v * kFireScale;
        const double amp =
            (particle.speed + 1.0) * batch.extra_span * kFireWobbleScale;
        const double up =
            (sines.Cos(particle.angle) + kFireRiseOffset) * v * kFireScale;
        a = {ex + (sines.Sin(pa) * amp + wx) * t.tc, ey - up * t.tc - t.gc};
        b = {ex + (sines.Sin(pb) * amp + wx) * t.to, ey - up * t.to - t.go};
        break;
      }
      default:
        return;  // a separator or a value the popup never gives
    }
  }
  const double radius = (particle.size_jitter + kRadiusOffset) * batch.blob_size;
  sink.Stamp(a, b, batch.strength, radius);
}

}  // namespace orbulet
