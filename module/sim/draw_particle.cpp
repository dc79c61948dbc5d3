/*
 * Turns random draws into one born particle, or turns the candidate away. How far a candidate gets
 * decides how many numbers it takes from the generator, so changing the order or number of draws
 * would shift the values of later candidates that share it.
 */
#include "module/sim/draw_particle.h"

namespace orbulet {
namespace {

// Draws as fractions: 15 bits onto [-1, 1), [0, 512), [0, 1), [0, 0.5).
constexpr double kToSigned = 1.0 / 16384.0;
constexpr double kToAngle = 1.0 / 64.0;
constexpr double kToUnit = 1.0 / 32768.0;
constexpr double kToHalf = 1.0 / 65536.0;

}  // namespace

bool DrawParticle(ParticleRandom& random, const EmissionBatch& batch,
                  double index, Particle& particle) {
  // One candidate in four passes the first test.
  if ((random.Next() & 3) != 3) return false;
  const double q = index / batch.count;
  particle.batch_fraction = q;
  particle.disk.x = random.Next() * kToSigned - 1.0;
  particle.disk.y = random.Next() * kToSigned - 1.0;
  if (particle.disk.x * particle.disk.x + particle.disk.y * particle.disk.y >
      1.0) {
    return false;
  }
  particle.spread = random.Next() * kToSigned - 1.0;
  particle.side = random.Next() * kToSigned - 1.0;
  const double a = random.Next() * kToAngle;
  particle.speed = random.Next() * kToUnit;
  particle.size_jitter = random.Next() * kToHalf;
  particle.phase = random.Next() * kToAngle;

  const Point& p0 = batch.p0;
  const Point& p1 = batch.p1;
  const Point& p2 = batch.p2;
  particle.emit.x = p0.x + (p1.x - p0.x) * q + particle.disk.x * batch.radius_x;
  particle.emit.y = p0.y + (p1.y - p0.y) * q + particle.disk.y * batch.radius_y;
  particle.direction = batch.d0 + (batch.d1 - batch.d0) * q;
  particle.angle = a + particle.direction;
  // The same as (1 - q) * (p0 - p1) + q * (p1 - p2): the producer's latest step at q = 0, the step
  // before it at q = 1, and zero while the producer stands still.
  particle.drift.x = (1.0 - q) * p0.x + (2.0 * q - 1.0) * p1.x - q * p2.x;
  particle.drift.y = (1.0 - q) * p0.y + (2.0 * q - 1.0) * p1.y - q * p2.y;
  return true;
}

}  // namespace orbulet
