/*
 * Checks who owns a temporary world and how the field buffer is built on one. TempWorld asks the
 * host for a world and gives it back on Dispose, on a second Create or in its destructor;
 * CreateFieldBuffer uses it to make a world of the output's size and fill it with the float -0.2.
 * The tests read the host's call log and its count of live worlds, often after an inner block has
 * ended the TempWorld, because the last disposal is only recorded then.
 */
#include "module/surface/temp_world.h"

#include <gtest/gtest.h>

#include <cstring>

#include "module/effect/main_entry.h"
#include "host/core/session/host.h"
#include "module/surface/field_buffer.h"

namespace orbulet {
namespace {

using host::CallKind;
using host::CallRecords;
using host::HostCall;
using host::OwnedWorld;

class TempWorldTest : public ::testing::Test {
 protected:
  TempWorldTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.SetInputLayer(OwnedWorld::Make(40, 30, host::Depth::k8));
  }
  host::Session session_;
};

// ARGB128 goes to version 2 of the suite, the other formats to version 1. In version 1 the flags
// add up: 1 for clearing and 2 for 16 bits, so a cleared ARGB64 world gives 3. In version 2 the
// recorded value is just the clear byte.
TEST_F(TempWorldTest, FormatChoosesTheSuiteAndFlags) {
  const struct {
    PF_PixelFormat format;
    bool clear;
    A_long version, flags;
  } cases[] = {
      {PF_PixelFormat_ARGB64, true, 1, 3},
      {PF_PixelFormat_ARGB64, false, 1, 2},
      {PF_PixelFormat_ARGB32, false, 1, 0},
      {PF_PixelFormat_ARGB32, true, 1, 1},
      {PF_PixelFormat_ARGB128, true, 2, 1},  // the clear byte
      {PF_PixelFormat_ARGB128, false, 2, 0},
  };
  for (const auto& c : cases) {
    HostCall host(session_, 1);
    {
      // The output may be null here, because Create takes its size and format as arguments.
      EffectCall call(&host.in_data(), &host.out_data(), host.params(), nullptr);
      TempWorld world(call);
      ASSERT_EQ(world.Create(7, 5, c.format, c.clear), PF_Err_NONE);
      ASSERT_NE(world.world(), nullptr);
      EXPECT_EQ(world.world()->width, 7);
    }
    const CallRecords made = host::Filter(host.log(), CallKind::kNewWorld);
    const CallRecords gone = host::Filter(host.log(), CallKind::kDisposeWorld);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].version, c.version);
    EXPECT_EQ(made[0].flags, c.flags);
    EXPECT_EQ(made[0].format, c.format);
    ASSERT_EQ(gone.size(), 1u);  // by the destructor
    EXPECT_EQ(gone[0].version, c.version);
    EXPECT_EQ(host.live_world_count(), 0);
  }
}

TEST_F(TempWorldTest, CreateDisposesTheHeldWorldAndDisposeIsIdempotent) {
  HostCall host(session_, 1);
  EffectCall call(&host.in_data(), &host.out_data(), host.params(), nullptr);
  TempWorld world(call);
  ASSERT_EQ(world.Create(4, 4, PF_PixelFormat_ARGB128, false), PF_Err_NONE);
  // Creating again while a world is held must first return the old one, so a single world is live
  // afterwards.
  ASSERT_EQ(world.Create(6, 6, PF_PixelFormat_ARGB32, false), PF_Err_NONE);
  EXPECT_EQ(host.live_world_count(), 1);
  EXPECT_EQ(world.Dispose(), PF_Err_NONE);
  EXPECT_EQ(world.world(), nullptr);
  const std::size_t calls = host.log().size();
  EXPECT_EQ(world.Dispose(), PF_Err_NONE);  // nothing held: nothing called
  EXPECT_EQ(host.log().size(), calls);
  const CallRecords gone = host::Filter(host.log(), CallKind::kDisposeWorld);
  ASSERT_EQ(gone.size(), 2u);
  // Each world goes back through the suite version that made it, so the version has to be
  // remembered from creation and not taken from the latest request.
  EXPECT_EQ(gone[0].version, 2);  // the world of version 2 went back there
  EXPECT_EQ(gone[1].version, 1);
}

TEST_F(TempWorldTest, WorldWithoutPixelsCountsAsNone) {
  host::FaultPlan faults;
  // The host reports success but hands out a world without pixels. Create passes that success on,
  // so callers have to test world() for null as well as the error code.
  faults.new_world = {1, PF_Err_NONE, true};
  session_.SetFaults(faults);
  HostCall host(session_, 1);
  {
    EffectCall call(&host.in_data(), &host.out_data(), host.params(), nullptr);
    TempWorld world(call);
    EXPECT_EQ(world.Create(4, 4, PF_PixelFormat_ARGB32, false), PF_Err_NONE);
    EXPECT_EQ(world.world(), nullptr);
  }
  EXPECT_EQ(host.live_world_count(), 0);  // disposed all the same
}

// An odd size and a float output show that the field takes its dimensions from the output but not
// its depth.
TEST_F(TempWorldTest, FieldBufferIsTheOutputSizeFilledWithMinusPointTwo) {
  HostCall host(session_, 1);
  OwnedWorld output = OwnedWorld::Make(23, 11, host::Depth::kFloat);
  {
    EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                    output.world());
    TempWorld world(call);
    ASSERT_EQ(CreateFieldBuffer(call, world), PF_Err_NONE);
    const PF_EffectWorld& field = *world.world();
    EXPECT_EQ(field.width, 23);
    EXPECT_EQ(field.height, 11);
    for (A_long y = 0; y < field.height; ++y) {
      for (A_long x = 0; x < field.width; ++x) {
        uint32_t bits;
        std::memcpy(&bits, FieldBuffer::Over(field).Row(y) + x, sizeof bits);
        // The bits of -0.2f, compared as an integer so that the check is exact.
        ASSERT_EQ(bits, 0xBE4CCCCDu) << x << ", " << y;
      }
    }
  }
  const CallRecords fills = host::Filter(host.log(), CallKind::kFill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_FALSE(fills[0].has_rect);
  // The host fills with an 8-bit colour, so the float is passed as its four bytes in memory order.
  // On a little-endian machine 0xBE4CCCCD is stored as CD, CC, 4C, BE, which land in alpha, red,
  // green and blue.
  EXPECT_EQ(fills[0].color.alpha, 0xCD);
  EXPECT_EQ(fills[0].color.red, 0xCC);
  EXPECT_EQ(fills[0].color.green, 0x4C);
  EXPECT_EQ(fills[0].color.blue, 0xBE);
  EXPECT_EQ(fills[0].format, PF_PixelFormat_ARGB32);
  EXPECT_EQ(host.live_world_count(), 0);
}

// A world without pixels, which Create alone reports as success, becomes an out-of-memory error
// here.
TEST_F(TempWorldTest, FieldBufferFailuresDisposeTheWorld) {
  const struct {
    const char* name;
    void (*arrange)(host::FaultPlan&);
    PF_Err expected;
  } cases[] = {
      {"creation refused", [](host::FaultPlan& f) { f.new_world = {1, PF_Err_INTERNAL_STRUCT_DAMAGED, false}; },
       PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"no pixels", [](host::FaultPlan& f) { f.new_world = {1, PF_Err_NONE, true}; }, PF_Err_OUT_OF_MEMORY},
      {"fill refused", [](host::FaultPlan& f) { f.fill = {1, PF_Err_INVALID_CALLBACK}; }, PF_Err_INVALID_CALLBACK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::FaultPlan faults;
    c.arrange(faults);
    session_.SetFaults(faults);
    HostCall host(session_, 1);
    OwnedWorld output = OwnedWorld::Make(8, 8, host::Depth::k8);
    EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                    output.world());
    TempWorld world(call);
    EXPECT_EQ(CreateFieldBuffer(call, world), c.expected);
    // The TempWorld is still in scope, so a count of zero shows that CreateFieldBuffer did the
    // release and not the destructor.
    EXPECT_EQ(host.live_world_count(), 0);  // released before returning
  }
}

}  // namespace
}  // namespace orbulet
