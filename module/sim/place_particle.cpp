#include "module/sim/place_particle.h"

#include "module/sim/animation_modes.h"
#include "module/sim/motion_rules.h"

namespace orbulet {
namespace {

// Radius: half to all of the blob size.
constexpr double kRadiusOffset = 0.5;

ParticleTimes TimesOf(const Particle& particle, const EmissionBatch& batch,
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

}  // namespace

void PlaceParticle(const Particle& particle, const EmissionBatch& batch,
                   const SineTable& sines, bool high_quality, BlobSink& sink) {
  // A separator or a value the popup never gives places nothing.
  const AnimationModeRow* mode = FindAnimationMode(batch.mode);
  if (mode == nullptr || mode->motion == nullptr) return;
  Point now{}, open{};
  if (!mode->motion(particle, batch, sines, TimesOf(particle, batch, high_quality),
                    now, open)) {
    return;
  }
  const double radius = (particle.size_jitter + kRadiusOffset) * batch.blob_size;
  sink.Stamp(now, open, batch.strength, radius);
}

}  // namespace orbulet
