// The draws of a candidate and the motion rules that are best seen on one
// particle; the whole batch walk is tested in simulate_particles_test.cpp.
#include "sim/place_particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/animation_mode.h"
#include "testing/c_library_maths.h"
#include "testing/capture_sink.h"
#include "sim/emission_batch.h"
#include "sim/fractal_table.h"
#include "sim/particle_random.h"

namespace orbulet {
namespace {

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
    EXPECT_DOUBLE_EQ(p.emit_x, 100 - 10 * q);
    EXPECT_DOUBLE_EQ(p.emit_y, 50);
    EXPECT_DOUBLE_EQ(p.direction, -64 + 32 * q);
    EXPECT_GE(p.angle - p.direction, 0.0);
    EXPECT_LT(p.angle - p.direction, 512.0);
    // The producer moved 10 per frame, then 20: drift blends the two.
    EXPECT_NEAR(p.drift_x, (1 - q) * 10 + q * 20, 1e-12);
    EXPECT_EQ(p.drift_y, 0.0);
    EXPECT_LE(p.disk_x * p.disk_x + p.disk_y * p.disk_y, 1.0);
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
    particle_.emit_x = 100;
    particle_.emit_y = 200;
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

}  // namespace
}  // namespace orbulet
