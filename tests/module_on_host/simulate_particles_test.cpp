// The batch walk through the host side: which batches run, what they
// read and when, and how the particles of consecutive frames relate.
#include "module/sim/simulate_particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "module/common/param_index.h"
#include "module/common/samplers.h"
#include "module/effect/main_entry.h"
#include "module/sim/animation_modes.h"
#include "host/core/session/host.h"
#include "module/testing/capture_sink.h"

namespace orbulet {
namespace {

using testing::CaptureSink;
using testing::Stamp;

using host::CallKind;
using host::CallRecords;
using host::HostCall;
using host::OwnedWorld;
using host::RenderSettings;

struct Walk {
  PF_Err error = PF_Err_NONE;
  std::vector<Stamp> stamps;
  CallRecords log;
};

class SimulateParticlesTest : public ::testing::Test {
 protected:
  SimulateParticlesTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.ParamsSetup();
    session_.SetInputLayer(OwnedWorld::Make(200, 150, host::Depth::k8));
    Set(PARAM_GRAVITY, 0);
    Set(PARAM_INFLUENCE_MAP, 5);  // constant strength: no batch skipped
  }
  void Set(ParamIndex index, double value) {
    session_.params().SetValue(index, value);
  }

  // The walk at `time` (30 per second) with the frame values the driver
  // derives, every blob captured instead of stamped.
  Walk Run(A_long time, RenderSettings settings = {}) {
    HostCall host(session_, time, settings);
    OwnedWorld output = OwnedWorld::Make(host.input().width(),
                                         host.input().height(), settings.depth);
    Walk walk;
    {
      EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                      output.world());
      call.input = host.input().world();
      FrameValues frame = MakeFrameValues(call, PixelDepth::DEPTH_8);
      const PF_InData& in = host.in_data();
      EXPECT_TRUE(SetLifetime(
          frame, SampleFixed(&in, PARAM_LONGEVITY, in.current_time,
                             in.local_time_step, in.time_scale)));
      const SineTable sines(frame.maths);
      CaptureSink sink;
      walk.error = SimulateParticlesInto(call, frame, sines, sink);
      walk.stamps = sink.stamps;
    }
    walk.log = host.log();
    return walk;
  }

  host::Session session_;
};

TEST_F(SimulateParticlesTest, BirthRateZeroRunsNoCandidateLoop) {
  Set(PARAM_BIRTH_RATE, 0);
  const Walk walk = Run(20);
  EXPECT_TRUE(walk.stamps.empty());
  EXPECT_EQ(host::CountOf(walk.log, CallKind::kProgress), 0u);
  // Only Longevity and each batch's Birth Rate are read.
  EXPECT_EQ(host::CountOf(walk.log, CallKind::kCheckoutParam), 1u + 19u);
}

TEST_F(SimulateParticlesTest, ParticlesFirstAppearTwoFramesAfterTimeZero) {
  EXPECT_TRUE(Run(1).stamps.empty());  // the only batch is born at time 0
  EXPECT_FALSE(Run(2).stamps.empty());
}

TEST_F(SimulateParticlesTest, SeventeenReadsPerBatchAtItsBirthTimes) {
  Set(PARAM_LONGEVITY, 2);
  const Walk walk = Run(3);  // batches 1 and 2, born at 2 and 1
  const CallRecords reads = host::Filter(walk.log, CallKind::kCheckoutParam);
  const struct {
    ParamIndex index;
    int frames_earlier;
  } order[] = {
      {PARAM_BIRTH_RATE, 0},     {PARAM_RADIUS_X, 0},      {PARAM_RADIUS_Y, 0},
      {PARAM_PRODUCER, 0},       {PARAM_ANIMATION, 0},     {PARAM_EXTRA, 0},
      {PARAM_GRAVITY, 0},        {PARAM_VELOCITY, 0},      {PARAM_DIRECTION, 0},
      {PARAM_BLOB_INFLUENCE, 0}, {PARAM_INFLUENCE_MAP, 0}, {PARAM_BLOB_BIRTH_SIZE, 0},
      {PARAM_BLOB_DEATH_SIZE, 0}, {PARAM_RESISTANCE, 0},   {PARAM_PRODUCER, 1},
      {PARAM_PRODUCER, 2},       {PARAM_DIRECTION, 1},
  };
  ASSERT_EQ(reads.size(), 1u + 2 * 17u);
  EXPECT_EQ(reads[0].index, PARAM_LONGEVITY);
  for (int batch = 0; batch < 2; ++batch) {
    const A_long birth = 2 - batch;
    for (int i = 0; i < 17; ++i) {
      const host::CallRecord& r = reads[1 + batch * 17 + i];
      EXPECT_EQ(r.index, order[i].index) << batch << " " << i;
      EXPECT_EQ(r.time, birth - order[i].frames_earlier) << batch << " " << i;
      EXPECT_EQ(r.time_step, 1);
      EXPECT_EQ(r.time_scale, 30u);
    }
  }
  // Progress after each batch: (l, trunc(2E)) with E = 60 frames.
  const CallRecords progress = host::Filter(walk.log, CallKind::kProgress);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].current, 1);
  EXPECT_EQ(progress[1].current, 2);
  EXPECT_EQ(progress[0].total, 120);
}

TEST_F(SimulateParticlesTest, CancelFromProgressEndsTheWalk) {
  host::FaultPlan faults;
  faults.progress_cancel = {2, PF_Err_NONE};
  session_.SetFaults(faults);
  const Walk walk = Run(20);
  EXPECT_EQ(walk.error, PF_Interrupt_CANCEL);
  EXPECT_EQ(host::CountOf(walk.log, CallKind::kProgress), 2u);
}

// Direction modes with Extra 0 move exactly along the Direction, which
// points up at 0 degrees and turns clockwise.
TEST_F(SimulateParticlesTest, DirectionModesFollowTheDirection) {
  Set(PARAM_EXTRA, 0);
  Set(PARAM_BIRTH_RATE, 4);
  for (int mode : {ANIMATION_DIRECTION, ANIMATION_DIRECTION_NORMALIZED,
                   ANIMATION_BI_DIRECTIONAL, ANIMATION_BI_DIRECTIONAL_NORMALIZED}) {
    for (double degrees : {0.0, 90.0, 200.0}) {
      SCOPED_TRACE(::testing::Message() << mode << " at " << degrees);
      Set(PARAM_ANIMATION, mode);
      Set(PARAM_DIRECTION, degrees);
      const double ux = std::sin(degrees * 0.017453292519943295);
      const double uy = -std::cos(degrees * 0.017453292519943295);
      const Walk walk = Run(30);
      int forward = 0, backward = 0;
      for (const Stamp& s : walk.stamps) {
        const double dx = s.a.x - s.b.x, dy = s.a.y - s.b.y;
        const double length = std::hypot(dx, dy);
        if (length < 1e-9) continue;  // a particle of speed 0
        EXPECT_NEAR(std::abs(dx * ux + dy * uy), length, 1e-6 * length);
        (dx * ux + dy * uy > 0 ? forward : backward) += 1;
      }
      const bool both_ways = mode == ANIMATION_BI_DIRECTIONAL ||
                             mode == ANIMATION_BI_DIRECTIONAL_NORMALIZED;
      ASSERT_GT(forward + backward, 200);
      if (both_ways) {
        EXPECT_NEAR(static_cast<double>(backward) / (forward + backward), 0.5, 0.1);
      } else {
        EXPECT_EQ(backward, 0);
      }
    }
  }
}

TEST_F(SimulateParticlesTest, JetFromAStillProducerStaysPut) {
  Set(PARAM_ANIMATION, ANIMATION_JET);
  Set(PARAM_EXTRA, 0);
  Set(PARAM_GRAVITY, 1);
  const Walk walk = Run(20);
  ASSERT_FALSE(walk.stamps.empty());
  for (const Stamp& s : walk.stamps) {
    EXPECT_EQ(s.a.x, s.b.x);   // no motion sideways at all
    EXPECT_GE(s.a.y, s.b.y);   // only gravity pulls it down
  }
}

TEST_F(SimulateParticlesTest, FractalExplosiveWithoutExtraEqualsExplosive) {
  Set(PARAM_EXTRA, 0);
  Set(PARAM_ANIMATION, ANIMATION_EXPLOSIVE);
  const Walk plain = Run(25);
  Set(PARAM_ANIMATION, ANIMATION_FRACTAL_EXPLOSIVE);
  const Walk fractal = Run(25);
  ASSERT_EQ(plain.stamps.size(), fractal.stamps.size());
  ASSERT_FALSE(plain.stamps.empty());
  for (std::size_t i = 0; i < plain.stamps.size(); ++i) {
    EXPECT_EQ(plain.stamps[i].a.x, fractal.stamps[i].a.x);
    EXPECT_EQ(plain.stamps[i].a.y, fractal.stamps[i].a.y);
    EXPECT_EQ(plain.stamps[i].b.y, fractal.stamps[i].b.y);
    EXPECT_EQ(plain.stamps[i].radius, fractal.stamps[i].radius);
  }
}

bool Same(const Point& p, double x, double y) {
  return std::abs(p.x - x) < 1e-7 && std::abs(p.y - y) < 1e-7;
}

// Explosive without forces moves linearly with age: one frame later each
// particle's shutter-open point is where it was, and its current point as
// far again (the default 180-degree shutter spans one frame).
TEST_F(SimulateParticlesTest, NextFrameShowsEveryParticleOneFrameOn) {
  const Walk now = Run(40);
  const Walk next = Run(41);
  ASSERT_GT(now.stamps.size(), 50u);
  std::size_t found = 0;
  for (const Stamp& s : now.stamps) {
    for (const Stamp& t : next.stamps) {
      if (Same(t.b, s.a.x, s.a.y) && Same(t.a, 2 * s.a.x - s.b.x, 2 * s.a.y - s.b.y)) {
        ++found;
        break;
      }
    }
  }
  EXPECT_EQ(found, now.stamps.size());
}

TEST_F(SimulateParticlesTest, FramesAreTheSameInAnyOrder) {
  const Walk first = Run(33);
  Run(50);
  Run(12);
  const Walk again = Run(33);
  ASSERT_EQ(first.stamps.size(), again.stamps.size());
  for (std::size_t i = 0; i < first.stamps.size(); ++i) {
    EXPECT_EQ(first.stamps[i].a.x, again.stamps[i].a.x);
    EXPECT_EQ(first.stamps[i].a.y, again.stamps[i].a.y);
    EXPECT_EQ(first.stamps[i].b.x, again.stamps[i].b.x);
    EXPECT_EQ(first.stamps[i].radius, again.stamps[i].radius);
    EXPECT_EQ(first.stamps[i].strength, again.stamps[i].strength);
  }
}

TEST_F(SimulateParticlesTest, HighQualityAgesDifferWithinABatch) {
  Set(PARAM_VELOCITY, 0);
  Set(PARAM_GRAVITY, 1);
  RenderSettings low;
  low.quality = PF_Quality_LO;
  const Walk coarse = Run(12, low);
  const Walk fine = Run(12);  // high quality by default
  ASSERT_EQ(coarse.stamps.size(), fine.stamps.size());
  std::size_t older = 0;
  for (std::size_t i = 0; i < fine.stamps.size(); ++i) {
    const double drop = fine.stamps[i].a.y - coarse.stamps[i].a.y;
    EXPECT_GE(drop, 0.0);  // older by the batch fraction, never younger
    EXPECT_EQ(fine.stamps[i].a.x, coarse.stamps[i].a.x);
    older += drop > 0;
  }
  EXPECT_GT(older, fine.stamps.size() / 2);
}

TEST_F(SimulateParticlesTest, NegativeResistanceStaysDefined) {
  // t * resistance + 1 crosses 0 for some ages: positions and angles become
  // huge, infinite or not a number, and such blobs are left out without an
  // undefined conversion on the way (the sanitizer build checks).
  Set(PARAM_RESISTANCE, -1);
  for (int mode : {ANIMATION_EXPLOSIVE, ANIMATION_TWIRL, ANIMATION_VORTEX,
                   ANIMATION_FIRE}) {
    SCOPED_TRACE(mode);
    Set(PARAM_ANIMATION, mode);
    const Walk walk = Run(60);
    EXPECT_EQ(walk.error, PF_Err_NONE);
    std::size_t infinite = 0;
    for (const Stamp& s : walk.stamps) infinite += !std::isfinite(s.a.x + s.a.y);
    EXPECT_GT(infinite, 0u);  // the path that needs the defined conversions
    EXPECT_GT(walk.stamps.size(), infinite);
  }
}

}  // namespace
}  // namespace orbulet
