/*
 * Runs the iteration over small worlds and checks which pixels were visited, what each call was
 * given, what progress was reported and which error came back. A Fixture ties a call context, a
 * progress log and the PF_InData together, so a test builds one, calls the iteration and then
 * reads the log and the destination world. The parameterised tests repeat the same checks serially
 * and on thread pools. Several row counts are chosen against the chunk size, which is the largest
 * of 1, a 32nd of the rows rounded up, and 8 rows per thread.
 */
#include "host/core/pixels/iterate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/session/call_context.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/test_world.h"
#include "host/testing/optional_runners.h"

namespace host {
namespace {

using testing::TestWorld;

// What the progress callback saw. The probe's first member is the call
// context the effect_ref points at, so the callback finds the log from it.
struct ProgressLog {
  std::vector<A_long> currents;
  A_long total = -1;
  bool other_thread = false;
  // Taken when the log is constructed, so the Fixture must be built on the same thread that later
  // calls the iteration.
  std::thread::id caller = std::this_thread::get_id();
  std::size_t cancel_on_call = 0;  // 1-based; 0 = never cancel
};
struct Probe {
  CallContext context;
  ProgressLog* log;
};

PF_Err RecordProgress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  ProgressLog& log = *reinterpret_cast<Probe*>(effect_ref)->log;
  log.currents.push_back(current);
  log.total = total;
  if (std::this_thread::get_id() != log.caller) log.other_thread = true;
  // The size already includes this call, so it is at least 1 here and a cancel_on_call of 0 can
  // never match.
  return log.currents.size() == log.cancel_on_call ? PF_Interrupt_CANCEL
                                                   : PF_Err_NONE;
}

// Holds pointers into itself (the probe to the log, in_data to the probe's context), so it must
// stay where it was built and not be copied. The ParallelFor is only borrowed and must outlive it;
// null makes the iteration serial.
struct Fixture {
  explicit Fixture(const ParallelFor* parallel) {
    probe.context.parallel = parallel;
    probe.log = &log;
    in_data.effect_ref = EffectRefOf(probe.context);
    in_data.inter.progress = &RecordProgress;
  }
  ProgressLog log;
  Probe probe{};
  PF_InData in_data{};
};

// Pixel routines. refcon: nothing, or the pixel at which to fail.
PF_Err MarkFromSource(void*, A_long x, A_long y, PF_Pixel8* in,
                      PF_Pixel8* out) {
  // Keeps what the input said and where the call was, to check both.
  *out = PF_Pixel8{static_cast<A_u_char>(in->alpha + 1), in->red,
                   static_cast<A_u_char>(x), static_cast<A_u_char>(y)};
  return PF_Err_NONE;
}

struct FailAt {
  A_long row;
  PF_Err err;
};
PF_Err FailOnRows(void* refcon, A_long, A_long y, PF_Pixel8*, PF_Pixel8* out) {
  // The list has no length: an entry whose err is zero ends it, so every array passed as refcon
  // needs that last entry. A failing row returns before the write below, which leaves alpha 1 as
  // the mark of a pixel that succeeded.
  for (const FailAt* f = static_cast<const FailAt*>(refcon); f->err; ++f) {
    if (f->row == y) return f->err;
  }
  out->alpha = 1;
  return PF_Err_NONE;
}

class IterateTest : public ::testing::TestWithParam<int> {
 protected:
  // 0 = no ParallelFor in the context; otherwise that many pool threads.
  void SetUp() override {
    if (GetParam() > 0) parallel_ = MakeThreadPoolParallelFor(GetParam());
  }
  // Owned by the test object, so it outlives the Fixture in each test body, which keeps only the
  // raw pointer.
  std::unique_ptr<ParallelFor> parallel_;
};

TEST_P(IterateTest, VisitsEachPixelOfTheAreaWithItsSourcePixel) {
  Fixture f(parallel_.get());
  const PF_Pixel8 pad{9, 9, 9, 9};
  TestWorld<PF_Pixel8> src(40, 50, pad), dst(40, 50, pad);
  for (A_long y = 0; y < 50; ++y) {
    for (A_long x = 0; x < 40; ++x) {
      src.at(x, y) = PF_Pixel8{10, static_cast<A_u_char>(x + y), 0, 0};
    }
  }
  // Set in from all four sides, so a slip at any edge shows. Its 41 rows take several chunks: 8
  // rows each when serial, or 32 and then 9 with four threads.
  const PF_LRect area{3, 4, 37, 45};
  ASSERT_EQ(Iterate8(&f.in_data, 0, 50, src.world(), &area, nullptr,
                     &MarkFromSource, dst.world()),
            PF_Err_NONE);
  for (A_long y = 0; y < 50; ++y) {
    for (A_long x = 0; x < 40; ++x) {
      const PF_Pixel8 p = dst.at(x, y);
      const bool inside = x >= 3 && x < 37 && y >= 4 && y < 45;
      const PF_Pixel8 expect =
          inside ? PF_Pixel8{11, static_cast<A_u_char>(x + y),
                             static_cast<A_u_char>(x), static_cast<A_u_char>(y)}
                 : pad;
      ASSERT_TRUE(p.alpha == expect.alpha && p.red == expect.red &&
                  p.green == expect.green && p.blue == expect.blue)
          << "pixel " << x << "," << y;
    }
    // The padding after each row starts as 9 too, so a write running past the row's width would be
    // caught here.
    for (A_long i = 0; i < TestWorld<PF_Pixel8>::kPadPixels; ++i) {
      ASSERT_EQ(dst.pad(i, y).alpha, 9) << "padding of row " << y;
    }
  }
}

TEST_P(IterateTest, WithoutSourceInIsACopyOfTheDestinationPixel) {
  Fixture f(parallel_.get());
  TestWorld<PF_Pixel8> dst(8, 30);
  for (A_long y = 0; y < 30; ++y) dst.at(2, y).alpha = 200;
  // in + 1 would be 201 if in aliased out after the write, not a copy.
  const auto twice = [](void*, A_long, A_long, PF_Pixel8* in,
                        PF_Pixel8* out) -> PF_Err {
    // Alpha is written before red reads the input again. Starting from 200, a separate input
    // leaves 201 in red, while shared storage would leave 202.
    out->alpha = static_cast<A_u_char>(in->alpha + 1);
    out->red = static_cast<A_u_char>(in->alpha + 1);
    return PF_Err_NONE;
  };
  ASSERT_EQ(Iterate8(&f.in_data, 0, 30, nullptr, nullptr, nullptr, twice,
                     dst.world()),
            PF_Err_NONE);
  EXPECT_EQ(dst.at(2, 17).red, 201);
  EXPECT_EQ(dst.at(3, 17).red, 1);
}

TEST_P(IterateTest, ReportsProgressOnTheCallingThreadUpToTheFinalValue) {
  Fixture f(parallel_.get());
  // 1000 rows make chunks of 32, so the first report is 100 + 200 * 32 / 1000 = 106 and the 32nd,
  // after the short last chunk, is exactly 300.
  TestWorld<PF_Pixel8> dst(5, 1000);
  ASSERT_EQ(Iterate8(&f.in_data, 100, 300, nullptr, nullptr, nullptr,
                     &MarkFromSource, dst.world()),
            PF_Err_NONE);
  ASSERT_GE(f.log.currents.size(), 2u);
  EXPECT_FALSE(f.log.other_thread);
  EXPECT_EQ(f.log.total, 300);
  EXPECT_GT(f.log.currents.front(), 100);
  EXPECT_EQ(f.log.currents.back(), 300);
  // Strict growth relies on the numbers chosen: a full chunk adds about 6. A progress range much
  // narrower than the number of chunks would repeat values through integer division.
  for (std::size_t i = 1; i < f.log.currents.size(); ++i) {
    EXPECT_GT(f.log.currents[i], f.log.currents[i - 1]);
  }
}

TEST_P(IterateTest, CancelFromProgressStopsAndIsReturned) {
  Fixture f(parallel_.get());
  f.log.cancel_on_call = 1;
  // 2000 rows give chunks of 63, so the cancel arrives after rows 0 to 62 and leaves the rest
  // untouched. A visited pixel would have alpha 1.
  TestWorld<PF_Pixel8> dst(4, 2000);
  EXPECT_EQ(Iterate8(&f.in_data, 0, 2000, nullptr, nullptr, nullptr,
                     &MarkFromSource, dst.world()),
            PF_Interrupt_CANCEL);
  EXPECT_EQ(f.log.currents.size(), 1u);
  EXPECT_EQ(dst.at(0, 1999).alpha, 0) << "the last row was never started";
}

TEST_P(IterateTest, PixelErrorOfTheLowestFailingRowIsReturned) {
  Fixture f(parallel_.get());
  TestWorld<PF_Pixel8> dst(16, 3000);
  // 3000 rows give chunks of 94, so both failing rows fall in the first one. The error is returned
  // before that chunk's progress report, hence the empty log below.
  const FailAt failures[] = {{20, 1001}, {22, 1002}, {0, PF_Err_NONE}};
  EXPECT_EQ(Iterate8(&f.in_data, 0, 3000, nullptr, nullptr,
                     const_cast<FailAt*>(failures), &FailOnRows, dst.world()),
            1001);
  EXPECT_TRUE(f.log.currents.empty()) << "the first chunk already failed";
  EXPECT_EQ(dst.at(0, 2999).alpha, 0) << "later rows are not started";
}

INSTANTIATE_TEST_SUITE_P(Threads, IterateTest, ::testing::Values(0, 1, 4),
                         [](const auto& info) {
                           // The test framework accepts only letters, digits and underscores in
                           // these names, and they must be unique.
                           return info.param == 0
                                      ? std::string("NoParallelFor")
                                      : std::to_string(info.param) + "Threads";
                         });

// The higher row fails first in time; the lower row's result still wins,
// as it would in a serial loop.
TEST(IterateRaceTest, LowerRowWinsEvenWhenItFailsLater) {
  // Shared by the two threads that run rows 5 and 25, so the flag is atomic.
  struct Race {
    std::atomic<bool> high_failed{false};
  } race;
  const auto fail = [](void* refcon, A_long, A_long y, PF_Pixel8*,
                       PF_Pixel8*) -> PF_Err {
    auto& r = *static_cast<Race*>(refcon);
    if (y == 25) {  // same chunk of rows as row 5
      r.high_failed = true;
      return 1002;
    }
    if (y == 5) {
      // Bounded, so a scheduling surprise cannot hang the test.
      const auto give_up =
          std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // Row 5 holds its thread until row 25 has failed, so the two rows must run on different
      // threads. With 200 rows and four threads the chunk is max(7, 32) = 32 rows, which puts both
      // in the first one.
      while (!r.high_failed && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
      }
      return 1001;
    }
    return PF_Err_NONE;
  };
  std::vector<std::unique_ptr<ParallelFor>> parallels;
  parallels.push_back(MakeThreadPoolParallelFor(4));
  for (const auto& runner : testing::OptionalRunners()) {
    parallels.push_back(runner.make(4));
  }
  for (const auto& parallel : parallels) {
    // The flag is shared by all the runners, so it is cleared before each or the wait in row 5
    // would end at once.
    race.high_failed = false;
    Fixture f(parallel.get());
    TestWorld<PF_Pixel8> dst(2, 200);
    EXPECT_EQ(Iterate8(&f.in_data, 0, 200, nullptr, nullptr, &race, fail,
                       dst.world()),
              1001);
    // Row 5 returns 1001 even after its wait times out, so the result alone would not show that
    // row 25 had failed as well.
    EXPECT_TRUE(race.high_failed);
  }
}

// The same loop serves every depth; check the deep ones place their pixels
// by their own size and reach through the float suite's table.
TEST(IterateDepthsTest, SixteenBitAndFloatUseTheirPixelSize) {
  auto parallel = MakeParallelFor(3);
  Fixture f(parallel.get());
  TestWorld<PF_Pixel16> src16(7, 9), dst16(7, 9);
  // The last pixel of the last row, where an error in the pixel size or row step would add up the
  // most. The value also does not fit in 8 bits.
  src16.at(6, 8).green = 32768;
  const auto copy16 = [](void*, A_long, A_long, PF_Pixel16* in,
                         PF_Pixel16* out) -> PF_Err {
    *out = *in;
    return PF_Err_NONE;
  };
  ASSERT_EQ(Iterate16(&f.in_data, 0, 9, src16.world(), nullptr, nullptr, copy16,
                      dst16.world()),
            PF_Err_NONE);
  EXPECT_EQ(dst16.at(6, 8).green, 32768);

  TestWorld<PF_PixelFloat> dstf(7, 9, PF_PixelFloat{-1, -1, -1, -1});
  const auto place = [](void*, A_long x, A_long y, PF_PixelFloat*,
                        PF_PixelFloat* out) -> PF_Err {
    *out = PF_PixelFloat{1.0f, float(x), float(y), 0.5f};
    return PF_Err_NONE;
  };
  ASSERT_EQ(IterateFloatSuiteTable().iterate(&f.in_data, 0, 9, nullptr, nullptr,
                                             nullptr, place, dstf.world()),
            PF_Err_NONE);
  EXPECT_EQ(dstf.at(6, 8).red, 6.0f);
  EXPECT_EQ(dstf.at(6, 8).green, 8.0f);
  // Still the fill value, so the row's writes stopped after its seven pixels.
  EXPECT_EQ(dstf.pad(0, 8).alpha, -1.0f);
}

TEST(IterateDepthsTest, RefusesAnAreaBeyondTheWorlds) {
  Fixture f(nullptr);
  TestWorld<PF_Pixel8> small(4, 4), large(8, 8);
  const PF_LRect beyond{0, 0, 5, 4};
  EXPECT_EQ(Iterate8(&f.in_data, 0, 4, nullptr, &beyond, nullptr,
                     &MarkFromSource, small.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  // With a null area the whole 8 by 8 destination is iterated, which fits dst but not the 4 by 4
  // source.
  EXPECT_EQ(Iterate8(&f.in_data, 0, 8, small.world(), nullptr, nullptr,
                     &MarkFromSource, large.world()),
            PF_Err_BAD_CALLBACK_PARAM)
      << "the source must hold every pixel of the area";
  // The refusal comes before any pixel call, so nothing is partly written.
  EXPECT_EQ(large.at(0, 0).alpha, 0);
}

}  // namespace
}  // namespace host
