// The exact form of the area sample must give the bits of the fixed-order
// form wherever it is taken: over random boxes of every size it accepts, at
// the largest box it accepts and beside the world, at each integer depth,
// on images whose channels span the whole range of their type, in each
// compiled copy the processor can run.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/core/pixels/area_sampling.h"
#include "host/core/pixels/exact_area_sample.h"
#include "host/core/pixels/summed_area_table.h"
#include "host/core/pixels/test_world.h"

namespace host {
namespace {

#if defined(ORBULET_EXACT_AREA_SAMPLE)

using testing::TestWorld;

struct Box {
  PF_Fixed x, y, x_radius, y_radius;
};

// The box's centre and radius on one axis from the fixed-point edges of the
// area it covers, lo up to hi (hi - lo even, so both are whole).
void SetAxis(std::int64_t lo, std::int64_t hi, PF_Fixed& centre, PF_Fixed& radius) {
  centre = static_cast<PF_Fixed>((lo + hi) / 2);
  radius = static_cast<PF_Fixed>((hi - lo) / 2);
}

// An axis covering `pixels` whole or partly covered pixels from pixel
// `first` on: it starts anywhere in the first pixel and ends anywhere in
// the last.
void AxisOver(A_long first, A_long pixels, std::mt19937& random, PF_Fixed& centre,
              PF_Fixed& radius) {
  // A one-pixel box must keep a positive radius, so its edges stay in
  // their halves of the pixel.
  std::uniform_int_distribution<std::int64_t> inside(0, pixels == 1 ? kFixedHalf - 2 : kFixedOne - 2);
  const std::int64_t lo = std::int64_t{first} * kFixedOne - kFixedHalf + inside(random);
  std::int64_t hi = std::int64_t{first + pixels - 1} * kFixedOne + kFixedHalf - inside(random);
  if ((hi - lo) % 2 != 0) --hi;
  SetAxis(lo, hi, centre, radius);
}

// Boxes touching exactly `pixels` pixels (columns x rows), inside the world.
std::vector<Box> BoxesOf(std::int64_t columns, std::int64_t rows, A_long width, A_long height,
                         std::mt19937& random) {
  std::vector<Box> boxes;
  for (int i = 0; i < 40; ++i) {
    Box box{};
    AxisOver(std::uniform_int_distribution<A_long>(0, width - static_cast<A_long>(columns))(random),
             static_cast<A_long>(columns), random, box.x, box.x_radius);
    AxisOver(std::uniform_int_distribution<A_long>(0, height - static_cast<A_long>(rows))(random),
             static_cast<A_long>(rows), random, box.y, box.y_radius);
    boxes.push_back(box);
  }
  return boxes;
}

// Boxes all over the world and beyond it, from single pixels to about
// twice the largest the exact form accepts (a bound twice too loose lets in
// boxes whose sums differ in their last bits).
std::vector<Box> RandomBoxes(A_long width, A_long height, double largest_side,
                             std::mt19937& random) {
  std::uniform_real_distribution<double> x(-0.1 * width, 1.1 * width);
  std::uniform_real_distribution<double> y(-0.1 * height, 1.1 * height);
  std::uniform_real_distribution<double> side(0.0, largest_side);
  const auto fixed = [](double v) { return static_cast<PF_Fixed>(v * kFixedOne); };
  std::vector<Box> boxes;
  for (int i = 0; i < 3000; ++i) {
    const double x_radius = side(random) / 2;
    const double y_radius = side(random) / 2;
    boxes.push_back({fixed(x(random)), fixed(y(random)), fixed(x_radius), fixed(y_radius)});
  }
  return boxes;
}

// The exact form as a compiled copy: the weighted sums and the sample.
template <typename Pixel>
struct ExactCopy {
  const char* name;
  void (*grid_sum)(const PrefixSums<std::uint32_t>&, const ExactAxis&, const ExactAxis&,
                   EntrySums&);
  Pixel (*sample)(const SummedAreaTable<Pixel>&, const PrefixSums<std::uint32_t>&,
                  const AxisBox&, const AxisBox&);
};

template <typename Pixel>
void BaselineGridSum(const PrefixSums<std::uint32_t>& sums, const ExactAxis& columns,
                     const ExactAxis& rows, EntrySums& sum) {
  ExactGridSum(sums, columns, rows, sum);
}
template <typename Pixel>
Pixel BaselineSample(const SummedAreaTable<Pixel>& table, const PrefixSums<std::uint32_t>& sums,
                     const AxisBox& across, const AxisBox& down) {
  return ExactAreaSample(table, sums, across, down);
}

#if defined(__x86_64__) && !defined(__clang__)
template <typename Pixel>
[[gnu::target("avx2")]] void Avx2GridSum(const PrefixSums<std::uint32_t>& sums,
                                         const ExactAxis& columns, const ExactAxis& rows,
                                         EntrySums& sum) {
  ExactGridSum(sums, columns, rows, sum);
}
template <typename Pixel>
[[gnu::target("avx2")]] Pixel Avx2Sample(const SummedAreaTable<Pixel>& table,
                                         const PrefixSums<std::uint32_t>& sums,
                                         const AxisBox& across, const AxisBox& down) {
  return ExactAreaSample(table, sums, across, down);
}
#endif

// The copies this processor runs: the baseline one, and the AVX2 one the
// sampling suites pick where the processor has it.
template <typename Pixel>
std::vector<ExactCopy<Pixel>> Copies() {
  std::vector<ExactCopy<Pixel>> copies{
      {"baseline", &BaselineGridSum<Pixel>, &BaselineSample<Pixel>}};
#if defined(__x86_64__) && !defined(__clang__)
  if (__builtin_cpu_supports("avx2")) {
    copies.push_back({"avx2", &Avx2GridSum<Pixel>, &Avx2Sample<Pixel>});
  }
#endif
  return copies;
}

template <typename Pixel>
struct Case {
  std::string what;
  A_long width, height;
  std::vector<Box> (*boxes)(A_long width, A_long height, std::mt19937& random);
  // Whether every box must take the exact form (else some may not).
  bool all_exact;
};

template <typename Pixel>
class ExactAreaSampleTest : public ::testing::Test {
 protected:
  // Random values over the channel type's whole range (the bound of the
  // exact form is drawn for the largest), except an opaque alpha, which
  // the table leaves out.
  static void Paint(TestWorld<Pixel>& world) {
    std::mt19937 random(3);
    using Channel = typename PixelTraits<Pixel>::Channel;
    std::uniform_int_distribution<int> value(0, std::numeric_limits<Channel>::max());
    for (A_long y = 0; y < world.height(); ++y) {
      for (A_long x = 0; x < world.width(); ++x) {
        Pixel& p = world.at(x, y);
        p.alpha = static_cast<Channel>(PixelTraits<Pixel>::kMax);
        // Runs of the largest value, where the sums are largest.
        const bool bright = (x / 7 + y / 5) % 3 == 0;
        p.red = bright ? std::numeric_limits<Channel>::max() : static_cast<Channel>(value(random));
        p.green = static_cast<Channel>(value(random));
        p.blue = bright ? std::numeric_limits<Channel>::max() : static_cast<Channel>(value(random));
      }
    }
  }

  // Compares the exact form's copies with the fixed-order form on every box
  // the exact form takes; returns how many it took.
  static int ExpectSameBits(const SummedAreaTable<Pixel>& table, const std::vector<Box>& boxes) {
    const PrefixSums<std::uint32_t>* sums = table.NarrowSums();
    if (sums == nullptr) {
      ADD_FAILURE() << "the table should hold 32-bit sums";
      return 0;
    }
    int exact = 0;
    int mismatches = 0;
    for (const Box& box : boxes) {
      const AxisBox across = ClipBox(box.x, box.x_radius, table.width());
      const AxisBox down = ClipBox(box.y, box.y_radius, table.height());
      if (!ExactAreaApplies<Pixel>(across, down)) continue;
      ++exact;
      const AxisWeights columns = AreaAxis(box.x, box.x_radius, table.width());
      const AxisWeights rows = AreaAxis(box.y, box.y_radius, table.height());
      const std::array<double, 4> want = OrderedAreaSums(table, *sums, columns, rows);
      const Pixel ordered = OrderedAreaSample(table, *sums, columns, rows);
      for (const ExactCopy<Pixel>& copy : Copies<Pixel>()) {
        // The sums themselves, before the division and rounding hide a
        // difference in their last bits.
        EntrySums got;
        copy.grid_sum(*sums, ExactAxisOf(across), ExactAxisOf(down), got);
        for (int i = 0; i < sums->channels(); ++i) {
          if (got[i] * 0x1p-32 != want[table.StoredChannel(i)] && ++mismatches <= 3) {
            ADD_FAILURE() << copy.name << ": sum of stored channel " << i << ": "
                          << got[i] * 0x1p-32 << " against " << want[table.StoredChannel(i)];
          }
        }
        const Pixel fast = copy.sample(table, *sums, across, down);
        if (std::memcmp(&fast, &ordered, sizeof fast) != 0 && ++mismatches <= 3) {
          ADD_FAILURE() << copy.name << ": box at " << box.x << ", " << box.y << " radii "
                        << box.x_radius << ", " << box.y_radius;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    return exact;
  }

  void ExpectSameBitsIn(const std::vector<Case<Pixel>>& cases) {
    for (const Case<Pixel>& c : cases) {
      SCOPED_TRACE(c.what);
      TestWorld<Pixel> world(c.width, c.height);
      Paint(world);
      SummedAreaTable<Pixel> table;
      table.Build(*world.world());
      std::mt19937 random(7);
      const std::vector<Box> boxes = c.boxes(c.width, c.height, random);
      const int exact = ExpectSameBits(table, boxes);
      if (c.all_exact) {
        EXPECT_EQ(exact, static_cast<int>(boxes.size()));
      } else {
        EXPECT_GT(exact, static_cast<int>(boxes.size()) / 4);
      }
    }
  }
};

// The largest box the exact form takes at 8 bits, 8224 = 32 x 257 pixels,
// and one pixel more, 8225 = 47 x 175, which it must leave alone.
TEST(ExactAreaSampleBoundsTest, TheLargestBoxesTakenAreThoseWhoseSumsStayExact) {
  EXPECT_EQ(kExactAreaPixels<PF_Pixel8>, 8224);
  EXPECT_EQ(kExactAreaPixels<PF_Pixel16>, 32);
  std::mt19937 random(1);
  for (const auto& [columns, rows, taken] :
       {std::tuple{32, 257, true}, std::tuple{47, 175, false}}) {
    for (const Box& box : BoxesOf(columns, rows, 400, 300, random)) {
      EXPECT_EQ(ExactAreaApplies<PF_Pixel8>(ClipBox(box.x, box.x_radius, 400),
                                            ClipBox(box.y, box.y_radius, 300)),
                taken);
    }
  }
  for (const auto& [columns, rows, taken] : {std::tuple{4, 8, true}, std::tuple{3, 11, false}}) {
    for (const Box& box : BoxesOf(columns, rows, 60, 40, random)) {
      EXPECT_EQ(ExactAreaApplies<PF_Pixel16>(ClipBox(box.x, box.x_radius, 60),
                                             ClipBox(box.y, box.y_radius, 40)),
                taken);
    }
  }
  const AxisBox box = ClipBox(5 * kFixedOne, kFixedOne, 10);
  EXPECT_FALSE(ExactAreaApplies<PF_PixelFloat>(box, box));
}

using EightBits = ExactAreaSampleTest<PF_Pixel8>;
TEST_F(EightBits, SameBitsAsTheOrderedForm) {
  ExpectSameBitsIn({
      {"random boxes up to past the bound", 400, 300,
       [](A_long w, A_long h, std::mt19937& r) { return RandomBoxes(w, h, 130.0, r); }, false},
      {"small boxes, many cut by the edges", 40, 30,
       [](A_long w, A_long h, std::mt19937& r) { return RandomBoxes(w, h, 8.0, r); }, false},
      {"the largest boxes taken", 400, 300,
       [](A_long w, A_long h, std::mt19937& r) {
         std::vector<Box> boxes = BoxesOf(32, 257, w, h, r);
         for (const Box& b : BoxesOf(257, 32, w, h, r)) boxes.push_back(b);
         for (const Box& b : BoxesOf(90, 91, w, h, r)) boxes.push_back(b);
         return boxes;
       },
       true},
      {"boxes of one to three pixels a side", 50, 40,
       [](A_long w, A_long h, std::mt19937& r) {
         std::vector<Box> boxes;
         for (int columns = 1; columns <= 3; ++columns) {
           for (int rows = 1; rows <= 3; ++rows) {
             for (const Box& b : BoxesOf(columns, rows, w, h, r)) boxes.push_back(b);
           }
         }
         return boxes;
       },
       true},
  });
}

using SixteenBits = ExactAreaSampleTest<PF_Pixel16>;
TEST_F(SixteenBits, SameBitsAsTheOrderedForm) {
  ExpectSameBitsIn({
      {"random boxes up to past the bound", 200, 100,
       [](A_long w, A_long h, std::mt19937& r) { return RandomBoxes(w, h, 12.0, r); }, false},
      {"the largest boxes taken", 200, 100,
       [](A_long w, A_long h, std::mt19937& r) {
         std::vector<Box> boxes = BoxesOf(4, 8, w, h, r);
         for (const Box& b : BoxesOf(8, 4, w, h, r)) boxes.push_back(b);
         for (const Box& b : BoxesOf(1, 32, w, h, r)) boxes.push_back(b);
         return boxes;
       },
       true},
  });
}

#endif

}  // namespace
}  // namespace host
