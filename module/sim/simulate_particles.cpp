#include "module/sim/simulate_particles.h"

#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/common/saturating_trunc.h"
#include "module/sim/draw_particle.h"
#include "module/sim/emission_batch.h"
#include "module/sim/particle_random.h"
#include "module/sim/place_particle.h"
#include "module/surface/stamp_blob.h"

namespace orbulet {
namespace {

// Birth Rate 1 gives 16 candidates per 1/30 second, a quarter of which pass
// the first test.
constexpr double kCandidatesPerBirthRate = 16.0;

class FieldSink final : public BlobSink {
 public:
  FieldSink(const FrameValues& frame, FieldBuffer& field)
      : frame_(frame), field_(field) {}
  void Stamp(const Point& a, const Point& b, double strength,
             double radius) override {
    StampBlob(frame_.maths, frame_.scale, a, b, strength, radius, field_);
  }

 private:
  const FrameValues& frame_;
  FieldBuffer& field_;
};

}  // namespace

PF_Err SimulateParticlesInto(EffectCall& call, const FrameValues& frame,
                             const SineTable& sines, BlobSink& sink) {
  const PF_InData* in_data = call.in_data;
  const A_long total = SaturatingTrunc32(frame.lifetime_frames * 2.0);
  // The step is positive here (a negative one gives a negative lifetime and
  // the driver's early out), so birth times fall as l grows: once a batch
  // would be born at or before time 0, so would every older one.
  for (int32_t l = 1; l < frame.lifetime_frames; ++l) {
    EmissionBatch batch = StartBatch(frame, l);
    if (batch.birth_time <= 0) break;
    batch.births = kCandidatesPerBirthRate *
                   SampleFixed(in_data, PARAM_BIRTH_RATE, batch.birth_time,
                               frame.timing.local_time_step,
                               frame.timing.time_scale);
    if (batch.births == 0.0) continue;
    ReadBatchParameters(in_data, frame, batch);
    if (!PrepareBatch(frame, batch)) continue;
    batch.count = batch.births * frame.ts30;
    if (batch.count < 1.0) continue;

    ParticleRandom random(batch.seed);
    Particle particle;
    for (double i = 0.0; i < batch.count; i += 1.0) {
      if (DrawParticle(random, batch, i, particle)) {
        PlaceParticle(particle, batch, sines, frame.high_quality, sink);
      }
    }
    if (PF_Err err = in_data->inter.progress(in_data->effect_ref, l, total)) {
      return err;
    }
  }
  return PF_Err_NONE;
}

PF_Err SimulateParticles(EffectCall& call, const FrameValues& frame,
                         const SineTable& sines, FieldBuffer& field) {
  FieldSink sink(frame, field);
  return SimulateParticlesInto(call, frame, sines, sink);
}

}  // namespace orbulet
