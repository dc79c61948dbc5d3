// The compact summed-area table (32-bit sums, constant channels left out,
// shared corners) must give the very bits of a plain table that keeps all
// four channels in 64-bit integers or doubles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "host/core/pixels/area_sampling.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/summed_area_table.h"
#include "host/core/pixels/test_world.h"

namespace host {
namespace {

using testing::TestWorld;

// The plain table: every channel, 64-bit integers or double.
template <typename Pixel>
class PlainTable {
  using Sum = std::conditional_t<PixelTraits<Pixel>::kInteger, std::int64_t, double>;

 public:
  // The table has one more column and row than the image. Entry (x + 1, y + 1) holds, per channel,
  // the sum of all pixels from (0, 0) to (x, y), and entries with x or y of 0 stay zero, so a
  // rectangle starting at an image edge needs no special case.
  explicit PlainTable(const PF_EffectWorld& world)
      : width_(world.width),
        stride_(static_cast<std::size_t>(world.width) + 1),
        sums_(stride_ * (static_cast<std::size_t>(world.height) + 1)) {
    for (A_long y = 0; y < world.height; ++y) {
      // Restarts at zero on each row, so it holds only this row's sum so far.
      std::array<Sum, 4> row{};
      for (A_long x = 0; x < world.width; ++x) {
        for (int c = 0; c < 4; ++c) {
          row[c] += static_cast<Sum>(PixelAt<Pixel>(world, x, y)->*kChannels<Pixel>[c]);
          // The line above is already finished, so adding this row's running sum completes the
          // entry. For pixels 1 2 over 3 4, the last entry is 3 + 7 = 10. In double the grouping
          // of the additions decides the rounding, so regrouping them could change the bits
          // compared.
          At(x + 1, y + 1)[c] = At(x + 1, y)[c] + row[c];
        }
      }
    }
  }

  // The box average as the sampler defines it: rectangles row by row, each
  // weighed by its column's weight times its row's.
  Pixel Sample(A_long height, PF_Fixed x, PF_Fixed y, PF_Fixed rx, PF_Fixed ry) const {
    const AxisWeights columns = AreaAxis(x, rx, width_);
    const AxisWeights rows = AreaAxis(y, ry, height);
    std::array<double, 4> sum{};
    for (int r = 0; r < rows.count; ++r) {
      const auto& row = rows.runs[r];
      for (int c = 0; c < columns.count; ++c) {
        const auto& col = columns.runs[c];
        const double weight = columns.Weight(c) * rows.Weight(r);
        for (int i = 0; i < 4; ++i) {
          // Runs include their last index, hence the + 1 on the far corners. In the 2 x 2 example,
          // the rectangle of only the last pixel gives (10 - 4) - (3 - 1) = 4. The brackets matter
          // in double, where another grouping may round differently.
          const Sum rect = (At(col.last + 1, row.last + 1)[i] - At(col.first, row.last + 1)[i]) -
                           (At(col.last + 1, row.first)[i] - At(col.first, row.first)[i]);
          // The difference is taken in Sum first, so integer rectangles are exact before they
          // become doubles.
          sum[i] += static_cast<double>(rect) * weight;
        }
      }
    }
    Pixel out{};
    for (int i = 0; i < 4; ++i) {
      // The weights are divided out once, after all rectangles are added; dividing each term would
      // round differently.
      out.*kChannels<Pixel>[i] = ToChannel<Pixel>(sum[i] / (columns.Total() * rows.Total()));
    }
    return out;
  }

 private:
  std::array<Sum, 4>& At(A_long x, A_long y) {
    return sums_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)];
  }
  const std::array<Sum, 4>& At(A_long x, A_long y) const {
    return sums_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)];
  }

  A_long width_;
  // Must stay declared before sums_, whose initializer multiplies by it.
  std::size_t stride_;
  std::vector<std::array<Sum, 4>> sums_;
};

// Channel values of pixel (x, y) from a generator, in the world's type.
template <typename Pixel>
using Paint = std::function<std::array<double, 4>(A_long x, A_long y)>;

// The cast to the channel type drops any fraction, so painters for integer worlds must return
// whole values within the channel's range.
template <typename Pixel>
void PaintWorld(TestWorld<Pixel>& world, const Paint<Pixel>& paint) {
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const std::array<double, 4> v = paint(x, y);
      for (int c = 0; c < 4; ++c) {
        world.at(x, y).*kChannels<Pixel>[c] =
            static_cast<typename PixelTraits<Pixel>::Channel>(v[c]);
      }
    }
  }
}

// The memory a table is expected to take, checked through bytes().
struct Layout {
  int stored;      // channels kept in the table
  int sum_bytes;   // bytes per stored sum
};

template <typename Pixel>
struct Image {
  std::string what;
  A_long width, height;
  Paint<Pixel> paint;
  Layout layout;
};

// Positions and radii all over the image and beyond it, from a fixed seed:
// single pixels, boxes cut by the edges, boxes larger than the image (whose
// sums reach the channel totals) and zero radii (linear on that axis).
std::vector<std::array<PF_Fixed, 4>> Probes(A_long width, A_long height) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(-0.2 * width, 1.2 * width);
  std::uniform_real_distribution<double> y(-0.2 * height, 1.2 * height);
  std::uniform_real_distribution<double> radius(0.0, 0.6 * (width + height));
  std::vector<std::array<PF_Fixed, 4>> probes;
  // 16.16 fixed point, truncated toward zero: 1.5 becomes 98304. The largest value made here, 10 *
  // 400 pixels, is 262144000 and fits in 32 bits.
  const auto fixed = [](double v) { return static_cast<PF_Fixed>(v * 65536.0); };
  for (int i = 0; i < 400; ++i) {
    // Every third probe draws from the full radius range and the others from 2% of it: for 37 x 23
    // that is up to 36 or up to 0.72 pixels. The differing moduli for zero radii give probes that
    // are linear on one axis only (i = 7) and on both (i = 77).
    const double rx = i % 7 == 0 ? 0.0 : (i % 3 == 0 ? radius(random) : radius(random) * 0.02);
    const double ry = i % 11 == 0 ? 0.0 : (i % 3 == 0 ? radius(random) : radius(random) * 0.02);
    probes.push_back({fixed(x(random)), fixed(y(random)), fixed(rx), fixed(ry)});
  }
  probes.push_back({fixed(width / 2.0), fixed(height / 2.0), fixed(10.0 * width), fixed(10.0 * height)});
  return probes;
}

// Whether two tables hold the same sums, bit for bit.
template <typename Pixel>
bool SameSums(const SummedAreaTable<Pixel>& a, const SummedAreaTable<Pixel>& b) {
  bool same = a.bytes() == b.bytes() && a.width() == b.width() && a.height() == b.height();
  a.VisitSums([&](const auto& ours) {
    b.VisitSums([&](const auto& theirs) {
      // Equal byte counts do not prove equal layouts: two channels of 8 bytes take as much as four
      // of 4. The views' types tell the sum widths apart, and only views of one type are compared
      // further.
      if constexpr (!std::is_same_v<decltype(ours), decltype(theirs)>) {
        same = false;
      } else {
        same = same && ours.channels() == theirs.channels();
        const std::size_t line_bytes = (static_cast<std::size_t>(a.width()) + 1) *
                                       static_cast<std::size_t>(ours.channels()) *
                                       sizeof(*ours.Line(0));
        // There are height + 1 lines, hence the <=. Testing same first keeps memcmp from reading
        // lines of tables whose sizes or channel counts differ, and a table with no stored channel
        // has no line to compare.
        for (A_long y = 0; same && ours.channels() > 0 && y <= a.height(); ++y) {
          same = std::memcmp(ours.Line(y), theirs.Line(y), line_bytes) == 0;
        }
      }
    });
  });
  return same;
}

template <typename Pixel>
void ExpectSameBitsAsPlainTable(const Image<Pixel>& image) {
  SCOPED_TRACE(image.what);
  TestWorld<Pixel> world(image.width, image.height);
  PaintWorld(world, image.paint);
  SummedAreaTable<Pixel> table;
  table.Build(*world.world());
  const PlainTable<Pixel> plain(*world.world());

  // Built on threads (rows, then strips of entries), the sums are the same.
  const std::unique_ptr<ParallelFor> pool = MakeThreadPoolParallelFor(4);
  SummedAreaTable<Pixel> threaded;
  threaded.Build(*world.world(), pool.get());
  EXPECT_TRUE(SameSums(table, threaded));

  const std::size_t entries = (static_cast<std::size_t>(image.width) + 1) *
                              (static_cast<std::size_t>(image.height) + 1);
  // For 37 x 23 with four 4-byte channels this is 38 * 24 * 16 = 14592 bytes.
  EXPECT_EQ(table.bytes(), entries * static_cast<std::size_t>(image.layout.stored) *
                               static_cast<std::size_t>(image.layout.sum_bytes));
  int mismatches = 0;
  for (const auto& [x, y, rx, ry] : Probes(image.width, image.height)) {
    const Pixel got = AreaSample<Pixel>(table, x, y, rx, ry);
    const Pixel want = plain.Sample(image.height, x, y, rx, ry);
    // The count rises only on a mismatch, and only the first three are reported in detail.
    // Comparing bytes also tells -0.0 from 0.0, which == would not.
    if (std::memcmp(&got, &want, sizeof got) != 0 && ++mismatches <= 3) {
      ADD_FAILURE() << "at " << x << ", " << y << " radii " << rx << ", " << ry;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A pattern that differs in every channel, scaled to `max`.
std::array<double, 4> Varied(A_long x, A_long y, double max) {
  // For (2, 1) and a max of 255 this gives 153, 128, 112 and 0. With a max of 1 the rounding
  // leaves only zeros and ones.
  return {std::round(((x * 7 + y * 3) % 11) / 10.0 * max), std::round(((x * x + 2 * y) % 13) / 12.0 * max),
          std::round(((x + 5 * y * y) % 17) / 16.0 * max), std::round((x % 2) * max)};
}

TEST(SummedAreaTableTest, EightBitsMatchThePlainTable) {
  const Image<PF_Pixel8> images[] = {
      {"every channel varies", 37, 23, [](A_long x, A_long y) { return Varied(x, y, 255); }, {4, 4}},
      {"opaque: alpha left out", 41, 19,
       [](A_long x, A_long y) {
         auto v = Varied(x, y, 255);
         v[0] = 255;
         return v;
       },
       {3, 4}},
      {"opaque, one colour constant: two stored", 29, 17,
       [](A_long x, A_long y) {
         // Channels 0 and 3 are constant at different values, so only 1 and 2 should be stored.
         auto v = Varied(x, y, 255);
         v[0] = 255;
         v[3] = 7;
         return v;
       },
       {2, 4}},
      {"solid colour: nothing stored", 16, 9, [](A_long, A_long) { return std::array<double, 4>{255, 48, 128, 192}; },
       {0, 4}},
      {"all 255, one pixel wide", 1, 30, [](A_long, A_long y) { return std::array<double, 4>{255, 255, 255, double(y % 2)}; },
       {1, 4}},
  };
  for (const auto& image : images) ExpectSameBitsAsPlainTable(image);
}

TEST(SummedAreaTableTest, SixteenBitsTakeWideSumsOnlyWhereTotalsReach2To32) {
  const Image<PF_Pixel16> images[] = {
      {"small image: 32-bit sums", 60, 40, [](A_long x, A_long y) { return Varied(x, y, 32768); }, {4, 4}},
      // 400 x 400 could reach 2^32 but sums to about 2^31.
      {"large dark image: 32-bit sums", 400, 400,
       [](A_long x, A_long y) {
         // Channel 0 totals 5.2e9, past 2^32, but being constant it is left out and must not force
         // wide sums on the other three.
         auto v = Varied(x, y, 26000);
         v[0] = 32768;
         return v;
       },
       {3, 4}},
      // 400 x 400 x 32768 = 5.2e9 > 2^32.
      {"large bright image: 64-bit sums", 400, 400,
       [](A_long x, A_long y) {
         // Alternating 32768 and 32767 keeps channel 1 from being constant while its total stays
         // at 5.2e9. The other channels reach only about 2.6e9, yet the expected layout has 8-byte
         // sums for all four.
         auto v = Varied(x, y, 32768);
         v[1] = 32768 - (x + y) % 2;
         return v;
       },
       {4, 8}},
  };
  for (const auto& image : images) ExpectSameBitsAsPlainTable(image);
}

TEST(SummedAreaTableTest, FloatLeavesOutOnlyFiniteConstants) {
  // In the plain table, a rectangle that touches neither the left nor the top edge subtracts
  // infinity from infinity and gives NaN. A left-out constant would not reproduce that, so this
  // channel has to be stored although it never changes.
  const double inf = std::numeric_limits<double>::infinity();
  const Image<PF_PixelFloat> images[] = {
      {"alpha 0.3 everywhere left out", 33, 21,
       [](A_long x, A_long y) {
         // The plain table still sums and averages 0.3, so the value given for the left-out
         // channel must match that result bit for bit.
         auto v = Varied(x, y, 1.0);
         v[0] = 0.3;
         return v;
       },
       {3, 8}},
      {"signed zeros and out-of-range values", 17, 12,
       [](A_long x, A_long y) {
         // Only the third channel is expected in the table: the first mixes -0.0 and 0.0, which
         // differ in bits but compare equal, and so counts as constant.
         return std::array<double, 4>{(x + y) % 2 ? -0.0 : 0.0, 1.7, -0.25 * x, 1e30};
       },
       {1, 8}},
      {"wide: the column pass takes several strips", 300, 24,
       [](A_long x, A_long y) {
         // Most of these fractions have no exact binary form, so the sums depend on the order of
         // additions, and a threaded build that added in another order could fail SameSums.
         return std::array<double, 4>{0.1 * (x % 7), 1.0 / (1 + x + y), 0.3 * y - 0.01 * x, 1e-3 * x};
       },
       {4, 8}},
      {"an infinite channel stays in the table", 12, 8,
       [inf](A_long x, A_long y) { return std::array<double, 4>{inf, 0.5, 0.1 * y, 0.01 * x}; },
       {3, 8}},
  };
  for (const auto& image : images) ExpectSameBitsAsPlainTable(image);
}

}  // namespace
}  // namespace host
