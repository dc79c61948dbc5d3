/*
 * Plays made-up update sequences and checks whether the instance ends up marked. The first test
 * runs its calls one after another, so only the address comparison can mark it; the second
 * overlaps two updates, so the running count does.
 */
#include "programs/frei0r/slice_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbulet_frei0r {
namespace {

constexpr std::uintptr_t kSlice = 64 * 16 * 4;  // bytes of a 64 x 16 instance

// Addresses are plain numbers, since Begin compares them and never reads through them.
struct Call {
  double time;
  std::uintptr_t input;
  std::uintptr_t output;
};

bool SlicedAfter(const std::vector<Call>& calls) {
  SliceWatch watch(kSlice);
  for (const Call& call : calls) {
    // Each update ends with its pass of the loop, so none overlap.
    const SliceWatch::Update update = watch.Begin(
        call.time, reinterpret_cast<const void*>(call.input), reinterpret_cast<const void*>(call.output));
  }
  return watch.Sliced();
}

TEST(SliceWatchTest, SlicesOfOneFrameOneAfterAnotherAreSeen) {
  const std::uintptr_t in = 0x100000;
  const std::uintptr_t out = 0x900000;
  struct Case {
    const char* what;
    std::vector<Call> calls;
    bool sliced;
  };
  // With slices of 4096 bytes, the last slice first steps both addresses back by 12288, three
  // slices, and counts; steps of 5000 and 120 differ and do not.
  const Case cases[] = {
      {"whole frames", {{0, in, out}, {33, in + 7 * kSlice, out + 3 * kSlice}, {66, in, out}}, false},
      {"the same frame again", {{33, in, out}, {33, in, out}}, false},
      {"new buffers for the same time", {{33, in, out}, {33, in + 5000, out + 120}}, false},
      {"input a slice on, output elsewhere", {{33, in, out}, {33, in + kSlice, out + 64}}, false},
      {"second slice", {{33, in, out}, {33, in + kSlice, out + kSlice}}, true},
      {"last slice first", {{33, in + 3 * kSlice, out + 3 * kSlice}, {33, in, out}}, true},
      {"fourth slice after the first", {{33, in, out}, {33, in + 3 * kSlice, out + 3 * kSlice}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlicedAfter(c.calls), c.sliced) << c.what;
  }
}

TEST(SliceWatchTest, AnUpdateStartedDuringAnotherMarksTheInstance) {
  SliceWatch watch(kSlice);
  int a = 0;
  int b = 0;
  {
    const SliceWatch::Update first = watch.Begin(0.0, &a, &b);
    EXPECT_FALSE(first.Sliced());
    // Swapped addresses give opposite offsets, so the comparison cannot be what marks this one.
    const SliceWatch::Update second = watch.Begin(0.0, &b, &a);
    EXPECT_TRUE(second.Sliced());
    // The first learns of it before writing its output.
    EXPECT_TRUE(first.Sliced());
  }
  // And the instance stays marked.
  const SliceWatch::Update later = watch.Begin(99.0, &a, &b);
  // Nothing else is running and the time differs, so only the kept mark answers true.
  EXPECT_TRUE(later.Sliced());
}

}  // namespace
}  // namespace orbulet_frei0r
