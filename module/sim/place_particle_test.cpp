// The draws of a candidate and the motion rules that are best seen on one
// particle; the whole batch walk is tested in simulate_particles_test.cpp.
#include "module/sim/place_particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "module/sim/animation_modes.h"
#include "module/sim/draw_particle.h"
#include "module/sim/emission_batch.h"
#include "module/sim/fractal_table.h"
#include "module/sim/particle_random.h"
#include "module/testing/c_library_maths.h"
#include "module/testing/capture_sink.h"

namespace orbulet {
namespace {

using testing::CaptureSink;
using testing::Stamp;

TEST(ParticleRandomTest, IsTheAnsiSampleGenerator) {
  ParticleRandom random(1);
  // state 1 -> 1103527590 -> 2524885223 -> 662824084
  EXPECT_EQ(random.Next(), 16838);
  EXPECT_EQ(random.Next(), 5758);
  EXPECT_EQ(random.Next(), 10113);
  ParticleRandom negative(-7);  // the seed's bit pattern is the first state
  EXPECT_EQ(negative.state(), 0xFFFFFFF9u);
}

// A candidate takes one draw when its first test fails, three when its disk
// point falls outside the unit circle and nine when it is born: the next
// candidate's draws must start right after.
TEST(DrawParticleTest, ConsumesOneThreeOrNineDraws) {
  EmissionBatch batch{};
  batch.count = 64;
  int seen[10] = {};
  for (int32_t seed : {1, 96, -1000, 123456789}) {
    ParticleRandom random(seed);
    for (int i = 0; i < 64; ++i) {
      ParticleRandom replay = random;
      const int32_t first = replay.Next();
      int expected = 1;
      if ((first & 3) == 3) {
        const double x = replay.Next() * (1.0 / 16384) - 1.0;
        const double y = replay.Next() * (1.0 / 16384) - 1.0;
        expected = x * x + y * y > 1.0 ? 3 : 9;
      }
      ParticleRandom counted = random;
      Particle particle;
      const bool born = DrawParticle(random, batch, i, particle);
      EXPECT_EQ(born, expected == 9);
      for (int n = 0; n < expected; ++n) counted.Next();
      EXPECT_EQ(random.state(), counted.state()) << "candidate " << i;
      ++seen[expected];
    }
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[3], 0);
  EXPECT_GT(seen[9], 0);
}

TEST(DrawParticleTest, EmissionFollowsTheProducerPathAndDirection) {
  EmissionBatch batch{};
  batch.count = 10;
  batch.p0 = {100, 50};
  batch.p1 = {90, 50};   // one frame earlier
  batch.p2 = {70, 50};   // two frames earlier
  batch.radius_x = 0;    // a point producer: only the path is left
  batch.radius_y = 0;
  batch.d0 = -64;
  batch.d1 = -32;
  ParticleRandom random(3);
  Particle p;
  int born = 0;
  for (int i = 0; i < 10; ++i) {
    if (!DrawParticle(random, batch, i, p)) continue;
    ++born;
    const double q = i / 10.0;
    EXPECT_DOUBLE_EQ(p.batch_fraction, q);
    EXPECT_DOUBLE_EQ(p.emit.x, 100 - 10 * q);
    EXPECT_DOUBLE_EQ(p.emit.y, 50);
    EXPECT_DOUBLE_EQ(p.direction, -64 + 32 * q);
    EXPECT_GE(p.angle - p.direction, 0.0);
    EXPECT_LT(p.angle - p.direction, 512.0);
    // The producer moved 10 per frame, then 20: drift blends the two.
    EXPECT_NEAR(p.drift.x, (1 - q) * 10 + q * 20, 1e-12);
    EXPECT_EQ(p.drift.y, 0.0);
    EXPECT_LE(p.disk.x * p.disk.x + p.disk.y * p.disk.y, 1.0);
  }
  EXPECT_GT(born, 0);
}

TEST(FractalTableTest, SmoothedEntriesSeededByTheDirection) {
  FractalTable a, b, c;
  a.Build(0.0);
  b.Build(0.0);
  c.Build(64.0);
  int differing = 0;
  for (int i = 0; i < FractalTable::kEntries; ++i) {
    EXPECT_EQ(a.entry(i), b.entry(i));
    EXPECT_GE(a.entry(i), 8192);
    EXPECT_LE(a.entry(i), 8192 + 32767);
    differing += a.entry(i) != c.entry(i);
  }
  EXPECT_GT(differing, 200);
  // Direction 0 seeds with (1 - 0) & 0xFFFF = 1; direction 1/7 makes n = 1
  // and the seed 0, replaced by 666.
  FractalTable from_one, from_666;
  from_one.Build(0.0);
  from_666.Build(1.0 / 7.0 + 1e-9);
  ParticleRandom one(1), six(666);
  std::vector<int32_t> raw_one(256), raw_666(256);
  for (int i = 0; i < 256; ++i) {
    raw_one[i] = one.Next() + 8192;
    raw_666[i] = six.Next() + 8192;
  }
  for (int pass = 0; pass < 7; ++pass) {
    for (int i = 0; i < 256; ++i) {
      raw_one[i] = (raw_one[(i + 1) % 256] + raw_one[i]) / 2;
      raw_666[i] = (raw_666[(i + 1) % 256] + raw_666[i]) / 2;
    }
  }
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(from_one.entry(i), raw_one[i]) << i;
    ASSERT_EQ(from_666.entry(i), raw_666[i]) << i;
  }
  // Lookups interpolate like the sine table and wrap at 256.
  EXPECT_DOUBLE_EQ(a.Lookup(10.0), a.entry(10) / 32768.0);
  EXPECT_DOUBLE_EQ(a.Lookup(256.0), a.entry(0) / 32768.0);
  EXPECT_DOUBLE_EQ(a.Lookup(10.75),
                   (0.25 * a.entry(10) + 0.75 * a.entry(11)) / 32768.0);
}

class PlaceParticleTest : public ::testing::Test {
 protected:
  PlaceParticleTest() : sines_(testing::CLibraryMaths()) {
    batch_.a30 = 10;
    batch_.o30 = 9;
    batch_.tc = 10;  // resistance 0: resisted times are the ages
    batch_.to = 9;
    batch_.velocity = 2;
    batch_.strength = 0.5;
    batch_.blob_size = 20;
    particle_.emit.x = 100;
    particle_.emit.y = 200;
    particle_.speed = 0.5;
    particle_.angle = 40;
    particle_.size_jitter = 0.25;
  }
  std::vector<Stamp> Place(bool high_quality = false) {
    CaptureSink sink;
    PlaceParticle(particle_, batch_, sines_, high_quality, sink);
    return sink.stamps;
  }

  SineTable sines_;
  EmissionBatch batch_{};
  Particle particle_{};
};

TEST_F(PlaceParticleTest, ExplosiveMovesStraightAtItsSpeed) {
  batch_.mode = ANIMATION_EXPLOSIVE;
  const std::vector<Stamp> s = Place();
  ASSERT_EQ(s.size(), 1u);
  const double vx = sines_.Sin(40) * 1.0, vy = sines_.Cos(40) * 1.0;
  EXPECT_DOUBLE_EQ(s[0].a.x, 100 + vx * 10);
  EXPECT_DOUBLE_EQ(s[0].a.y, 200 + vy * 10);
  EXPECT_DOUBLE_EQ(s[0].b.x, 100 + vx * 9);
  EXPECT_DOUBLE_EQ(s[0].b.y, 200 + vy * 9);
  EXPECT_EQ(s[0].strength, 0.5);
  EXPECT_EQ(s[0].radius, 15.0);  // (0.25 + 0.5) * 20
}

TEST_F(PlaceParticleTest, FractalExplosiveWithoutExtraIsExplosive) {
  batch_.extra = 0;
  batch_.mode = ANIMATION_EXPLOSIVE;
  const std::vector<Stamp> plain = Place();
  batch_.mode = ANIMATION_FRACTAL_EXPLOSIVE;
  batch_.fractal.Build(12.0);
  const std::vector<Stamp> fractal = Place();
  ASSERT_EQ(fractal.size(), 1u);
  EXPECT_EQ(fractal[0].a.x, plain[0].a.x);
  EXPECT_EQ(fractal[0].a.y, plain[0].a.y);
  EXPECT_EQ(fractal[0].b.x, plain[0].b.x);
  EXPECT_EQ(fractal[0].b.y, plain[0].b.y);
  batch_.extra = 1;  // with Extra the profile shapes the speed
  EXPECT_NE(Place()[0].a.x, plain[0].a.x);
}

TEST_F(PlaceParticleTest, TwirlAndVortexSkipAZeroDivisor) {
  const struct {
    int mode;
    double extra;
    bool high_quality;
    double batch_fraction;
    bool stamped;
  } cases[] = {
      {ANIMATION_TWIRL, -1.6, false, 0.0, false},   // 10 * -1.6 + 16 = 0
      {ANIMATION_TWIRLY, -1.6, false, 0.0, false},
      {ANIMATION_TWIRL, -1.5, false, 0.0, true},
      {ANIMATION_TWIRL, -16.0 / 9, false, 0.0, false},  // at shutter opening
      {ANIMATION_VORTEX, -0.8, false, 0.0, false},  // 10 * -0.8 + 8 = 0
      {ANIMATION_VORTEX, -1.6, false, 0.0, true},
      // With high quality the divisor is the particle's own: 10.5 * x + 8.
      {ANIMATION_VORTEX, -8.0 / 10.5, true, 0.5, false},
      {ANIMATION_VORTEX, -8.0 / 10.5, true, 0.25, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    batch_.mode = c.mode;
    batch_.extra = c.extra;
    particle_.batch_fraction = c.batch_fraction;
    EXPECT_EQ(Place(c.high_quality).size(), c.stamped ? 1u : 0u);
  }
}

TEST_F(PlaceParticleTest, HighQualityAgesAddTheBatchFraction) {
  batch_.mode = ANIMATION_EXPLOSIVE;
  batch_.velocity = 0;  // only gravity moves the particle
  batch_.gravity = 0.25;
  batch_.gc = 10 * 10 * 0.25;
  batch_.go = 9 * 9 * 0.25;
  particle_.batch_fraction = 0.5;
  const std::vector<Stamp> low = Place(false);
  EXPECT_DOUBLE_EQ(low[0].a.y, 200 + 100 * 0.25);
  EXPECT_DOUBLE_EQ(low[0].b.y, 200 + 81 * 0.25);
  // Q is added to the ages in 1/30 second unscaled.
  const std::vector<Stamp> high = Place(true);
  EXPECT_DOUBLE_EQ(high[0].a.y, 200 + 10.5 * 10.5 * 0.25);
  EXPECT_DOUBLE_EQ(high[0].b.y, 200 + 9.5 * 9.5 * 0.25);
  // With resistance the age is resisted first: R(t) = t / (t * r + 1).
  batch_.resistance = 0.1;
  const double tc = 10.5 / (10.5 * 0.1 + 1);
  EXPECT_DOUBLE_EQ(Place(true)[0].a.y, 200 + tc * 10.5 * 0.25);
}

TEST_F(PlaceParticleTest, ModesWithoutARuleStampNothing) {
  for (int mode : {0, 7, 12, 15}) {
    batch_.mode = mode;
    EXPECT_TRUE(Place().empty()) << mode;
  }
}

// Each motion rule on one particle, its position worked out by hand from the
// rule. The sines come from the C library's sin: angles that are multiples
// of 128 (a quarter turn) read 0 or 1 up to 1e-9, 64 reads sqrt(1/2).
class MotionRuleTest : public ::testing::Test {
 protected:
  static constexpr double kTolerance = 1e-8;
  static constexpr double kHalfRoot = 0.70710678118654752;  // sqrt(1/2)

  MotionRuleTest() : sines_(testing::CLibraryMaths()) {
    // Low quality: the batch's own times and gravity terms are used.
    batch_.tc = 2;
    batch_.to = 1;
    batch_.gc = 0.5;
    batch_.go = 0.25;
    batch_.velocity = 2;
    batch_.strength = 0.5;
    batch_.blob_size = 20;
    particle_.emit.x = 100;
    particle_.emit.y = 200;
    particle_.speed = 0.5;
    particle_.size_jitter = 0.25;
  }
  // The one stamp of the particle in `mode`.
  Stamp PlaceIn(int mode) {
    batch_.mode = mode;
    CaptureSink sink;
    PlaceParticle(particle_, batch_, sines_, false, sink);
    EXPECT_EQ(sink.stamps.size(), 1u);
    return sink.stamps.empty() ? Stamp{} : sink.stamps[0];
  }
  static void ExpectAt(const Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTolerance);
    EXPECT_NEAR(p.y, y, kTolerance);
  }

  SineTable sines_;
  EmissionBatch batch_{};
  Particle particle_{};
};

TEST_F(MotionRuleTest, ExplosiveAlongTheAngleAtSpeedTimesVelocity) {
  particle_.angle = 128;  // a quarter turn: straight right
  // v = 0.5 * 2 = 1 along x; y falls by the gravity terms alone.
  const Stamp s = PlaceIn(ANIMATION_EXPLOSIVE);
  ExpectAt(s.a, 100 + 1 * 2, 200 + 0.5);
  ExpectAt(s.b, 100 + 1 * 1, 200 + 0.25);
  EXPECT_EQ(s.strength, 0.5);
  EXPECT_EQ(s.radius, 15.0);  // (0.25 + 0.5) * 20
}

TEST_F(MotionRuleTest, FractalExplosiveAtExtraTwoTakesTheProfileAlone) {
  particle_.angle = 128;
  batch_.extra = 2;  // e = 1: the particle's own speed drops out
  batch_.fractal.Build(0.0);
  // Speed = profile at angle / 2 = entry 64 / 32768, times Velocity 2.
  const double v = batch_.fractal.entry(64) / 32768.0 * 2;
  const Stamp s = PlaceIn(ANIMATION_FRACTAL_EXPLOSIVE);
  ExpectAt(s.a, 100 + v * 2, 200 + 0.5);
  ExpectAt(s.b, 100 + v * 1, 200 + 0.25);
}

TEST_F(MotionRuleTest, TwirlTurnsByDirectionTimesAgeOverSixteen) {
  particle_.direction = 1024;
  // Extra 0: the turn is 1024 * t / 16, 128 now and 64 at the shutter's
  // opening; the path runs at 0.5 * 2 = 1 per 1/30 second.
  const Stamp s = PlaceIn(ANIMATION_TWIRL);
  ExpectAt(s.a, 100 + 1 * 2, 200 + 0.5);
  ExpectAt(s.b, 100 + kHalfRoot, 200 + 0.25 + kHalfRoot);
}

TEST_F(MotionRuleTest, TwirlyTurnsBySpeedTimesTheTwirlsTurn) {
  particle_.direction = 2048;  // times speed 0.5: Twirl's 1024 above
  const Stamp s = PlaceIn(ANIMATION_TWIRLY);
  ExpectAt(s.a, 100 + 1 * 2, 200 + 0.5);
  ExpectAt(s.b, 100 + kHalfRoot, 200 + 0.25 + kHalfRoot);
}

TEST_F(MotionRuleTest, VortexSpiralsUpAndSwingsByGravity) {
  particle_.direction = 512;  // over divisor 8: turn 128 now, 64 at opening
  // Rise (0.5 + 8) * 2 / 16 = 1.0625 per 1/30 second; swing 2 * gc.
  const Stamp s = PlaceIn(ANIMATION_VORTEX);
  ExpectAt(s.a, 100 + 2 * 0.5 * 1, 200 - 1.0625 * 2);
  ExpectAt(s.b, 100 + 2 * 0.25 * kHalfRoot, 200 - 1.0625 * 1);
}

TEST_F(MotionRuleTest, FireRisesAndWobbles) {
  particle_.direction = 2360;  // wobble rate 2360 / 20 + 10 = 128
  batch_.extra_span = 1024;
  // Wobble phase 256 now (sine 0), 128 at opening (sine 1); amplitude
  // (0.5 + 1) * 1024 / 512 = 3. Angle 0: no sideways drift, rise
  // (1 + 0.5) * 2 / 8 = 0.375; gravity lifts.
  const Stamp s = PlaceIn(ANIMATION_FIRE);
  ExpectAt(s.a, 100 + 0 * 3 * 2, 200 - 0.375 * 2 - 0.5);
  ExpectAt(s.b, 100 + 1 * 3 * 1, 200 - 0.375 * 1 - 0.25);
}

TEST_F(MotionRuleTest, DirectionModesAlongTheSpreadDirection) {
  // Spread 0.5 * Extra 1 * 128 + Direction -192 + 256 = 128: straight right.
  particle_.spread = 0.5;
  particle_.direction = -192;
  batch_.extra = 1;
  const struct {
    int mode;
    double side;
    double velocity;  // per 1/30 second along x
  } cases[] = {
      {ANIMATION_DIRECTION, -0.5, 0.5 * 2},
      {ANIMATION_DIRECTION_NORMALIZED, -0.5, 2},  // Velocity, not speed
      {ANIMATION_BI_DIRECTIONAL, 0.5, 0.5 * 2},
      {ANIMATION_BI_DIRECTIONAL, -0.5, -0.5 * 2},  // the other way
      {ANIMATION_BI_DIRECTIONAL_NORMALIZED, -0.5, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " side " << c.side);
    particle_.side = c.side;
    const Stamp s = PlaceIn(c.mode);
    ExpectAt(s.a, 100 + c.velocity * 2, 200 + 0.5);
    ExpectAt(s.b, 100 + c.velocity * 1, 200 + 0.25);
  }
}

TEST_F(MotionRuleTest, JetLeavesAgainstAMovingProducer) {
  // A producer moving (10, 4) per frame: every particle's drift is that
  // motion, whatever its place in the batch.
  EmissionBatch batch{};
  batch.count = 40;
  batch.p0 = {100, 50};
  batch.p1 = {90, 46};  // one frame earlier
  batch.p2 = {80, 42};  // two frames earlier
  batch.mode = ANIMATION_JET;
  batch.tc = 2;
  batch.to = 1;
  batch.velocity = 2;
  batch.blob_size = 20;
  batch.strength = 0.5;
  ParticleRandom random(5);
  int placed = 0;
  for (int i = 0; i < 40; ++i) {
    Particle p;
    if (!DrawParticle(random, batch, i, p)) continue;
    CaptureSink sink;
    PlaceParticle(p, batch, sines_, false, sink);
    ASSERT_EQ(sink.stamps.size(), 1u);
    // Extra 0, no scatter: (speed - 1.5) / 16 of the drift, times Velocity.
    const double k = (p.speed - 1.5) / 16 * 2;
    const double q = i / 40.0;
    const Point emitted{100 - 10 * q, 50 - 4 * q};
    ExpectAt(sink.stamps[0].a, emitted.x + k * 10 * 2, emitted.y + k * 4 * 2);
    ExpectAt(sink.stamps[0].b, emitted.x + k * 10 * 1, emitted.y + k * 4 * 1);
    // Every speed is below 1.5: the jet goes back along the producer's path.
    EXPECT_LT(sink.stamps[0].a.x, emitted.x);
    ++placed;
  }
  EXPECT_GT(placed, 0);
}

TEST_F(MotionRuleTest, JetScatterAddsAlongTheAngle) {
  particle_.drift.x = 10;
  particle_.drift.y = 4;
  batch_.extra = 1;  // scatter 0.5 * 1 / 4 = 0.125 along angle 0 (down)
  // Drift part (0.5 - 1.5) / 16 * (10, 4) = (-0.625, -0.25); with the
  // scatter (-0.625, -0.125), times Velocity 2.
  const Stamp s = PlaceIn(ANIMATION_JET);
  ExpectAt(s.a, 100 - 1.25 * 2, 200 - 0.25 * 2 + 0.5);
  ExpectAt(s.b, 100 - 1.25 * 1, 200 - 0.25 * 1 + 0.25);
}

TEST_F(MotionRuleTest, JetSidewaysLeavesAcrossTheProducersMotion) {
  particle_.drift.x = 10;
  particle_.drift.y = 4;
  particle_.spread = 0.5;
  // Spread / 32 of the drift turned a quarter: (-4, 10) / 64, times 2.
  const Stamp s = PlaceIn(ANIMATION_JET_SIDEWAYS);
  ExpectAt(s.a, 100 - 0.125 * 2, 200 + 0.3125 * 2 + 0.5);
  ExpectAt(s.b, 100 - 0.125 * 1, 200 + 0.3125 * 1 + 0.25);
}

TEST(AnimationModesTest, OneRowPerPopupEntry) {
  EXPECT_STREQ(kAnimationPopupText.data(),
               "Explosive|Fractal Explosive|Twirl|Twirly|Vortex|Fire|(-|"
               "Direction|Direction Normalized|Bi-Directional|"
               "Bi-Directional Normalized|(-|Jet|Jet Sideways");
  for (const AnimationModeRow& row : kAnimationModes) {
    SCOPED_TRACE(row.label);
    const bool separator = std::string(row.label) == "(-";
    EXPECT_EQ(row.motion == nullptr, separator);
    EXPECT_EQ(FindAnimationMode(row.value), &row);
    // Only Fractal Explosive has a per-batch speed profile.
    EXPECT_EQ(row.preparation == BatchPreparation::kFractalTable,
              row.value == ANIMATION_FRACTAL_EXPLOSIVE);
  }
  for (int value : {0, -1, kAnimationModeCount + 1}) {
    EXPECT_EQ(FindAnimationMode(value), nullptr) << value;
  }
}

}  // namespace
}  // namespace orbulet
