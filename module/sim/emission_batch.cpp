/*
 * Builds one batch of particles in three steps that must run in order. StartBatch zeroes the batch
 * and places it in time, ReadBatchParameters samples the effect's parameters around that birth
 * time, and PrepareBatch derives the ages, forces, size and strength from them. All three leave
 * births and count at zero, so the caller has to fill in count before DrawParticle divides by it.
 */
#include "module/sim/emission_batch.h"

#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/common/saturating_trunc.h"
#include "module/sim/animation_modes.h"
#include "module/sim/influence_map.h"

namespace orbulet {
namespace {

// Gravity and Velocity are per 1/30 second in units of the layer diagonal.
constexpr double kGravityDiagonalDivisor = 6000.0;
constexpr double kVelocityPerD30 = 0.25;
constexpr double kResistanceScale = 0.1;
// Blob sizes are in tenths of the diagonal: D/30 * 3.
constexpr double kBlobSizePerD30 = 3.0;

// 32-bit wrap-around arithmetic without signed overflow.
int32_t WrapSub(int32_t a, int64_t b) {
  // The cast keeps b modulo 2^32, so a product formed in 64 bits wraps as a 32-bit one would.
  return static_cast<int32_t>(static_cast<uint32_t>(a) -
                              static_cast<uint32_t>(b));
}

Point ToWorking(const FrameValues& frame, Point host) {
  return {(host.x + frame.producer_offset.x) * frame.scale.to_working_x,
          (host.y + frame.producer_offset.y) * frame.scale.to_working_y};
}

// P(M) of the influence map; 0 for a value the popup never gives, which
// skips the batch.
double LifeCurve(int32_t influence_map, double m) {
  switch (influence_map) {
    case INFLUENCE_BLOB_OUT:
      return 1.0 - m;
    case INFLUENCE_BLOB_IN:
      return m;
    case INFLUENCE_BLOB_IN_OUT:
      return 2.0 * m > 1.0 ? 2.0 - 2.0 * m : 2.0 * m;
    case INFLUENCE_BLOB_OUT_SHARP: {
      // Full strength holds until m = 2/3; m = 0.9 gives 0.3 and m = 1 gives 0.
      const double p = 3.0 - 3.0 * m;
      return p > 1.0 ? 1.0 : p;
    }
    case INFLUENCE_CONSTANT:
      return 1.0;
    default:
      return 0.0;
  }
}

// Damps elapsed time: with resistance 0 t comes back unchanged, and with a positive one the result
// levels off towards 1 / resistance. For t = 10 and resistance 0.1 it is 10 / 2 = 5.
double Resisted(double t, double resistance) {
  return t / (t * resistance + 1.0);
}

}  // namespace

EmissionBatch StartBatch(const FrameValues& frame, int32_t l) {
  EmissionBatch batch{};
  const FrameTiming& timing = frame.timing;
  batch.age = l + timing.frame_fraction;
  batch.life_fraction = batch.age / frame.lifetime_frames;
  batch.birth_time = SaturatingTrunc32(
      timing.current_time - timing.local_time_step * batch.age);
  // One local frame later both frame_start and l * local_time_step have grown by one step, so a
  // batch keeps its seed as it ages.
  batch.seed = WrapSub(timing.frame_start,
                       static_cast<int64_t>(l) * timing.local_time_step);
  return batch;
}

void ReadBatchParameters(const PF_InData* in_data, const FrameValues& frame,
                         EmissionBatch& batch) {
  const A_long step = frame.timing.local_time_step;
  const A_u_long scale = frame.timing.time_scale;
  const A_long k = batch.birth_time;
  const A_long k1 = WrapSub(k, step);
  // Widened first, so that doubling a large step cannot overflow before WrapSub reduces it.
  const A_long k2 = WrapSub(k, 2 * static_cast<int64_t>(step));
  const double d = frame.diagonal;

  batch.radius_x = frame.d200 * SampleFixed(in_data, PARAM_RADIUS_X, k, step, scale);
  batch.radius_y = frame.d200 * SampleFixed(in_data, PARAM_RADIUS_Y, k, step, scale);
  batch.p0 = ToWorking(frame, SamplePoint(in_data, PARAM_PRODUCER, k, step, scale));
  batch.mode = SampleInt(in_data, PARAM_ANIMATION, k, step, scale);
  batch.extra = SampleFixed(in_data, PARAM_EXTRA, k, step, scale);
  batch.extra_span = batch.extra * d;
  batch.gravity = d / kGravityDiagonalDivisor *
                  SampleFixed(in_data, PARAM_GRAVITY, k, step, scale);
  batch.velocity = frame.d30 * kVelocityPerD30 *
                   SampleFixed(in_data, PARAM_VELOCITY, k, step, scale);
  batch.d0 = -SampleAngle(in_data, PARAM_DIRECTION, k, step, scale);
  batch.influence = SampleFixed(in_data, PARAM_BLOB_INFLUENCE, k, step, scale);
  batch.influence_map = SampleInt(in_data, PARAM_INFLUENCE_MAP, k, step, scale);
  batch.birth_size = SampleFixed(in_data, PARAM_BLOB_BIRTH_SIZE, k, step, scale);
  // birth_size must already be read: this holds the change from birth to death, which PrepareBatch
  // adds in proportion to life_fraction.
  batch.size_change =
      SampleFixed(in_data, PARAM_BLOB_DEATH_SIZE, k, step, scale) -
      batch.birth_size;
  batch.resistance = kResistanceScale *
                     SampleFixed(in_data, PARAM_RESISTANCE, k, step, scale);
  batch.p1 = ToWorking(frame, SamplePoint(in_data, PARAM_PRODUCER, k1, step, scale));
  batch.p2 = ToWorking(frame, SamplePoint(in_data, PARAM_PRODUCER, k2, step, scale));
  batch.d1 = -SampleAngle(in_data, PARAM_DIRECTION, k1, step, scale);
}

bool PrepareBatch(const FrameValues& frame, EmissionBatch& batch) {
  const AnimationModeRow* mode = FindAnimationMode(batch.mode);
  if (mode != nullptr && mode->preparation == BatchPreparation::kFractalTable) {
    // d0 was negated when read, and Build takes the Direction as given.
    batch.fractal.Build(-batch.d0);
  }

  batch.a30 = batch.age * frame.ts30;
  batch.o30 = batch.a30 - 2.0 * frame.ts30 * frame.timing.shutter;
  // A batch born after the shutter opened would get a negative age, so it is held at 0. Written
  // this way, the test also turns a NaN into 0.
  if (!(batch.o30 > 0.0)) batch.o30 = 0.0;

  if (!frame.high_quality) {
    batch.tc = Resisted(batch.a30, batch.resistance);
    batch.to = Resisted(batch.o30, batch.resistance);
    batch.gc = batch.tc * batch.a30 * batch.gravity;
    batch.go = batch.to * batch.o30 * batch.gravity;
  }

  batch.blob_size =
      (batch.birth_size + batch.size_change * batch.life_fraction) *
      frame.d30 * kBlobSizePerD30;
  batch.strength =
      LifeCurve(batch.influence_map, batch.life_fraction) * batch.influence;
  // A NaN strength fails this test too, so its batch is skipped.
  return batch.strength > 0.0;
}

}  // namespace orbulet
