// The render driver through the module's entry, as a host renders a frame.
#include "module/sim/render_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/common/param_index.h"
#include "module/effect/main_entry.h"
#include "host/core/session/field_world.h"
#include "host/core/session/host.h"

namespace orbulet {
namespace {

using host::CallKind;
using host::Depth;
using host::FrameResult;
using host::OwnedWorld;
using host::RenderPath;
using host::RenderSettings;

// Alpha is not zero and the four channels differ, so an output left alone cannot be taken for one
// cleared to transparent black.
constexpr PF_Pixel kPrefill{200, 10, 20, 30};

// Drives whole frames through the session, with a small opaque layer of one flat colour as input.
// Parameter values and fault plans stay in the session between frames, so tests that loop over
// cases set them again for each case.
class RenderFrameTest : public ::testing::Test {
 protected:
  RenderFrameTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.ParamsSetup();
    OwnedWorld layer = OwnedWorld::Make(64, 48, Depth::k8);
    for (A_long y = 0; y < 48; ++y) {
      for (A_long x = 0; x < 64; ++x) layer.Pixel8(x, y) = {255, 90, 120, 200};
    }
    session_.SetInputLayer(std::move(layer));
  }
  void Set(ParamIndex index, double value) {
    session_.params().SetValue(index, value);
  }
  static RenderSettings Settings(Depth depth, RenderPath path = RenderPath::kPlain) {
    RenderSettings settings;
    settings.depth = depth;
    settings.path = path;
    settings.output_prefill = kPrefill;
    return settings;
  }
  // Every pixel as `expected` (1.0 being full), else a failure naming the
  // first pixel that differs.
  static ::testing::AssertionResult AllPixels(const OwnedWorld& world,
                                              PF_PixelFloat expected) {
    for (A_long y = 0; y < world.height(); ++y) {
      for (A_long x = 0; x < world.width(); ++x) {
        const PF_PixelFloat p = world.ReadAsFloat(x, y);
        if (p.alpha != expected.alpha || p.red != expected.red ||
            p.green != expected.green || p.blue != expected.blue) {
          return ::testing::AssertionFailure()
                 << "pixel " << x << ", " << y << " is " << p.alpha << " "
                 << p.red << " " << p.green << " " << p.blue;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  // The output as the host handed it out, before the module wrote anything.
  static ::testing::AssertionResult Unwritten(const OwnedWorld& world) {
    // Takes the first pixel as the reference, which spares converting kPrefill to each depth. That
    // alone would also accept a uniformly cleared output, so alpha 0 is ruled out first; the
    // prefill's alpha of 200 reads as about 0.78.
    const PF_PixelFloat prefill = world.ReadAsFloat(0, 0);
    if (prefill.alpha == 0) return ::testing::AssertionFailure() << "written";
    return AllPixels(world, prefill);
  }
  static bool FieldIsEmpty(const OwnedWorld& field) {
    for (A_long y = 0; y < field.height(); ++y) {
      for (A_long x = 0; x < field.width(); ++x) {
        // An exact comparison works because an untouched field still holds the very float it was
        // filled with; a blob's contribution would change the value.
        if (host::FieldValueAt(field, x, y) != -0.2f) return false;
      }
    }
    return true;
  }

  host::Session session_;
};

constexpr Depth kDepths[] = {Depth::k8, Depth::k16, Depth::kFloat};

// Four separate reasons to leave before any simulation, each tried at three depths and on both
// render paths. The prefill makes sure that the zeros found were written by the module.
TEST_F(RenderFrameTest, EarlyOutsClearToTransparentBlackAndReadOnlyLongevity) {
  const struct {
    const char* name;
    A_long time;
    double longevity;
    A_long local_step;
  } cases[] = {
      {"time 0", 0, 2, 1},
      {"Longevity 0", 10, 0, 1},
      {"local time step 0", 10, 2, 0},
      {"negative local time step", 10, 2, -1},
  };
  for (const auto& c : cases) {
    for (Depth depth : kDepths) {
      for (RenderPath path : {RenderPath::kPlain, RenderPath::kSmart}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", depth "
                                          << static_cast<int>(depth));
        // Set for each run, because the session would otherwise carry the 0 of the second case
        // into the two that follow it.
        Set(PARAM_LONGEVITY, c.longevity);
        RenderSettings settings = Settings(depth, path);
        settings.local_time_step = c.local_step;
        const FrameResult r = session_.RenderFrame(c.time, settings);
        EXPECT_EQ(r.error, PF_Err_NONE);
        EXPECT_TRUE(AllPixels(r.output, {0, 0, 0, 0}));
        const auto reads = host::Filter(r.log, CallKind::kCheckoutParam);
        // A single parameter read and no new world show that the way out is taken before the field
        // buffer is made and before the particle parameters are sampled.
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].index, PARAM_LONGEVITY);
        EXPECT_EQ(host::CountOf(r.log, CallKind::kNewWorld), 0u);
      }
    }
  }
}

TEST_F(RenderFrameTest, CancelFromProgressLeavesTheOutputUnwritten) {
  host::FaultPlan faults;
  // The third progress call answers with a cancel, at a point where the field already exists and
  // the output has not been touched.
  faults.progress_cancel = {3, PF_Err_NONE};
  session_.SetFaults(faults);
  for (Depth depth : kDepths) {
    const FrameResult r = session_.RenderFrame(20, Settings(depth));
    EXPECT_EQ(r.error, PF_Interrupt_CANCEL);
    EXPECT_TRUE(Unwritten(r.output));
    // Exactly three calls means that the walk stops at the cancel and does not ask again.
    EXPECT_EQ(host::CountOf(r.log, CallKind::kProgress), 3u);
    // One world was made and none is left over, so the cancelled frame still gave its field back.
    EXPECT_EQ(r.temporary_worlds.size(), 1u);
    EXPECT_EQ(r.leaked_worlds, 0);
  }
}

// The cases follow the frame's course: the world is refused, comes without pixels, cannot be
// filled, or is complete when the pixel pass finds no sampling suite. The leading 1 in the fault
// entries picks the first call of that kind.
TEST_F(RenderFrameTest, FieldBufferIsReleasedOnEveryWayOut) {
  const struct {
    const char* name;
    void (*arrange)(host::FaultPlan&);
    PF_Err expected;
  } cases[] = {
      {"normal end", [](host::FaultPlan&) {}, PF_Err_NONE},
      {"creation refused", [](host::FaultPlan& f) { f.new_world = {1, PF_Err_INTERNAL_STRUCT_DAMAGED, false}; },
       PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"no pixels", [](host::FaultPlan& f) { f.new_world = {1, PF_Err_NONE, true}; }, PF_Err_OUT_OF_MEMORY},
      {"fill refused", [](host::FaultPlan& f) { f.fill = {1, PF_Err_INVALID_CALLBACK}; }, PF_Err_INVALID_CALLBACK},
      {"sampling suite missing",
       [](host::FaultPlan& f) {
         // The missing suite is raised as a HostError inside the module; the host must see it as a
         // plain error code, with the field released while the exception unwinds.
         f.unavailable_suites = {{"PF Sampling8 Suite", 1}};
       },
       PF_Err_BAD_CALLBACK_PARAM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new plan for each case, so that no fault of an earlier case is still armed.
    host::FaultPlan faults;
    c.arrange(faults);
    session_.SetFaults(faults);
    const FrameResult r = session_.RenderFrame(20, Settings(Depth::k8));
    EXPECT_EQ(r.error, c.expected);
    EXPECT_EQ(r.leaked_worlds, 0);
    if (c.expected != PF_Err_NONE) {
      EXPECT_TRUE(Unwritten(r.output));
    }
  }
}

TEST_F(RenderFrameTest, BirthRateZeroKeepsTheEmptyFieldWithoutProgress) {
  // Unlike Longevity 0, a birth rate of 0 is no early out: the field is still created and the
  // pixel pass still runs over it.
  Set(PARAM_BIRTH_RATE, 0);
  const FrameResult r = session_.RenderFrame(20, Settings(Depth::k8));
  EXPECT_EQ(r.error, PF_Err_NONE);
  ASSERT_EQ(r.temporary_worlds.size(), 1u);
  // The frame result keeps the temporary worlds, which lets the field be examined after the module
  // has disposed of it.
  EXPECT_TRUE(FieldIsEmpty(r.temporary_worlds[0]));
  // The host's iteration reports progress of its own; the simulation none.
  for (const host::CallRecord& record : r.log) {
    if (record.kind == CallKind::kIterate8) break;
    EXPECT_NE(record.kind, CallKind::kProgress);
  }
  // The pixel pass still runs; every pixel lies outside the blobs.
  EXPECT_EQ(host::CountOf(r.log, CallKind::kIterate8), 1u);
  for (A_long y = 0; y < r.output.height(); ++y) {
    for (A_long x = 0; x < r.output.width(); ++x) {
      ASSERT_EQ(r.output.Pixel8(x, y).alpha, 0);
    }
  }
}

// A lifetime above zero but below one frame gets past the early outs, yet leaves no batch to
// simulate. The frame therefore goes through field and pixel pass, as the single 16-bit iteration
// shows.
TEST_F(RenderFrameTest, ALifetimeOfOneFrameSimulatesNothing) {
  Set(PARAM_LONGEVITY, 0.03);  // 0.9 frames at 30 per second
  const FrameResult r = session_.RenderFrame(20, Settings(Depth::k16));
  EXPECT_EQ(r.error, PF_Err_NONE);
  ASSERT_EQ(r.temporary_worlds.size(), 1u);
  EXPECT_TRUE(FieldIsEmpty(r.temporary_worlds[0]));
  EXPECT_EQ(host::CountOf(r.log, CallKind::kIterate16), 1u);
}

// The field does not depend on the output's depth, so frame 25 has to give identical floats at 8
// bits, 16 bits and float.
TEST_F(RenderFrameTest, EveryDepthStampsTheSameFieldOfTheOutputSize) {
  std::vector<OwnedWorld> fields;
  for (Depth depth : kDepths) {
    // Not const, so that the field can be moved into the list below.
    FrameResult r = session_.RenderFrame(25, Settings(depth, RenderPath::kSmart));
    ASSERT_EQ(r.error, PF_Err_NONE);
    ASSERT_EQ(r.temporary_worlds.size(), 1u);
    EXPECT_EQ(r.temporary_worlds[0].width(), r.output.width());
    EXPECT_EQ(r.temporary_worlds[0].height(), r.output.height());
    fields.push_back(std::move(r.temporary_worlds[0]));
  }
  // Without this check three empty fields would agree with each other and prove nothing.
  EXPECT_FALSE(FieldIsEmpty(fields[0]));
  for (std::size_t i = 1; i < fields.size(); ++i) {
    for (A_long y = 0; y < fields[0].height(); ++y) {
      for (A_long x = 0; x < fields[0].width(); ++x) {
        const float a = host::FieldValueAt(fields[0], x, y);
        const float b = host::FieldValueAt(fields[i], x, y);
        // Comparing bytes is stricter than ==, which treats 0.0 and -0.0 as equal.
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << ", " << y;
      }
    }
  }
}

// Frame 31 is rendered in between, so any state that one frame leaves for the next would show as a
// difference between the two renders of frame 30.
TEST_F(RenderFrameTest, SameFrameTwiceGivesTheSamePicture) {
  const FrameResult first = session_.RenderFrame(30, Settings(Depth::k8));
  session_.RenderFrame(31, Settings(Depth::k8));
  const FrameResult again = session_.RenderFrame(30, Settings(Depth::k8));
  ASSERT_EQ(first.error, PF_Err_NONE);
  bool any_blob = false;
  for (A_long y = 0; y < first.output.height(); ++y) {
    for (A_long x = 0; x < first.output.width(); ++x) {
      const PF_Pixel a = first.output.Pixel8(x, y), b = again.output.Pixel8(x, y);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0);
      // Looks for at least one pixel with coverage, since two blank pictures would match as well.
      any_blob |= a.alpha != 0;
    }
  }
  EXPECT_TRUE(any_blob);
}

}  // namespace
}  // namespace orbulet
