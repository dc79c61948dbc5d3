// The fixed-point axes must give the runs and weights of the box as it is
// defined in real numbers: [centre - radius, centre + radius] cut to
// [-0.5, size - 0.5], pixel i covering [i - 0.5, i + 0.5), weighed by the
// part of it the box covers; the edge pixel where nothing remains; linear
// between the two nearest centres, clamped, at radius zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "host/core/pixels/area_axes.h"
#include "host/core/pixels/exact_area_sample.h"

namespace host {
namespace {

struct AxisRun {
  A_long first, last;
  double weight;
  bool operator==(const AxisRun&) const = default;
};

// The axis in doubles (every value here is a multiple of 2^-16 far below
// 2^53, so these steps are exact).
std::vector<AxisRun> RealAxis(PF_Fixed position, PF_Fixed radius, A_long size) {
  const double centre = position / 65536.0;
  if (radius <= 0) {
    const double base = std::floor(centre);
    const double fraction = centre - base;
    const auto clamp = [size](double i) {
      return static_cast<A_long>(std::clamp(i, 0.0, size - 1.0));
    };
    return {{clamp(base), clamp(base), 1.0 - fraction},
            {clamp(base + 1), clamp(base + 1), fraction}};
  }
  const double r = radius / 65536.0;
  const double lo = std::max(centre - r, -0.5);
  const double hi = std::min(centre + r, size - 0.5);
  if (hi <= lo) {
    const A_long edge = centre - r >= size - 0.5 ? size - 1 : 0;
    return {{edge, edge, 1.0}};
  }
  const auto first = static_cast<A_long>(std::floor(lo + 0.5));
  const auto last = static_cast<A_long>(std::ceil(hi + 0.5)) - 1;
  if (first == last) return {{first, first, hi - lo}};
  std::vector<AxisRun> runs{{first, first, (first + 0.5) - lo}};
  if (last - first >= 2) runs.push_back({first + 1, last - 1, 1.0});
  runs.push_back({last, last, hi - (last - 0.5)});
  return runs;
}

std::vector<AxisRun> RunsOf(const AxisWeights& axis) {
  std::vector<AxisRun> runs;
  for (int r = 0; r < axis.count; ++r) {
    runs.push_back({axis.runs[r].first, axis.runs[r].last, axis.Weight(r)});
  }
  return runs;
}

double TotalOf(const std::vector<AxisRun>& runs) {
  double total = 0;
  for (const AxisRun& run : runs) total += run.weight * (run.last - run.first + 1);
  return total;
}

// The exact form's three runs side by side: the box's runs, and empty ones
// where it has fewer.
void ExpectExactAxisHasTheRuns(const ExactAxis& exact, const std::vector<AxisRun>& want) {
  std::vector<AxisRun> runs;
  for (int r = 0; r < 3; ++r) {
    ASSERT_LE(exact.bound[r], exact.bound[r + 1]);
    if (exact.bound[r] < exact.bound[r + 1]) {
      runs.push_back({exact.bound[r], exact.bound[r + 1] - 1, exact.weight[r] / 65536.0});
    }
  }
  EXPECT_EQ(runs, want);
  EXPECT_EQ(exact.total / 65536.0, TotalOf(want));
}

TEST(AreaAxesTest, FixedPointAxesMatchTheBoxInRealNumbers) {
  std::mt19937 random(9);
  struct Range {
    A_long size;
    double position_lo, position_hi, radius_hi;
  };
  // Small and large worlds; boxes inside, across the edges and wholly
  // beside them; radii from one unit to far past the world, and zero.
  const Range ranges[] = {{1, -3, 4, 3},         {7, -10, 17, 12},
                          {1920, -100, 2020, 8}, {1920, -5000, 7000, 6000},
                          {40, -30000, 30000, 32767}};
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> position(range.position_lo, range.position_hi);
    std::uniform_real_distribution<double> radius(0, range.radius_hi);
    for (int i = 0; i < 4000; ++i) {
      const auto p = static_cast<PF_Fixed>(position(random) * 65536.0);
      PF_Fixed r = static_cast<PF_Fixed>(radius(random) * 65536.0);
      if (i % 9 == 0) r = 0;
      if (i % 9 == 1) r = 1 + i % 3;  // a few units: a box inside one pixel
      if (i % 9 == 2) r = static_cast<PF_Fixed>(std::lround(radius(random)) * 32768);  // half pixels
      const AxisWeights axis = AreaAxis(p, r, range.size);
      const std::vector<AxisRun> want = RealAxis(p, r, range.size);
      ASSERT_EQ(RunsOf(axis), want) << "position " << p << " radius " << r << " size "
                                    << range.size;
      ASSERT_EQ(axis.Total(), TotalOf(want));
      if (r > 0) ExpectExactAxisHasTheRuns(ExactAxisOf(ClipBox(p, r, range.size)), want);
    }
  }
}

TEST(AreaAxesTest, ExtremeFixedPointValuesStayInTheWorld) {
  const PF_Fixed extremes[] = {std::numeric_limits<PF_Fixed>::min(), -1, 0, 1,
                               std::numeric_limits<PF_Fixed>::max()};
  for (const PF_Fixed p : extremes) {
    for (const PF_Fixed r : extremes) {
      for (const A_long size : {1, 2, 1080}) {
        const AxisWeights axis = AreaAxis(p, r, size);
        ASSERT_EQ(RunsOf(axis), RealAxis(p, r, size)) << p << " " << r << " " << size;
        for (int i = 0; i < axis.count; ++i) {
          EXPECT_GE(axis.runs[i].first, 0);
          EXPECT_LT(axis.runs[i].last, size);
        }
      }
    }
  }
}

}  // namespace
}  // namespace host
