/*
 * Builds the table from a counting wrapper around std::sin and compares lookups with blends of the
 * table's own entries, which pins down index choice, weights and wrapping.
 */
#include "module/sim/sine_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbulet {
namespace {

int sin_calls = 0;
double CountingSin(double v) {
  ++sin_calls;
  return std::sin(v);
}

TEST(SineTableTest, BuildsFromTheHostAndInterpolatesFromAMinusHalf) {
  // Both tests build through the same counter, so it is zeroed before the build being counted.
  sin_calls = 0;
  const SineTable table(HostMaths{CountingSin, nullptr, nullptr, nullptr});
  EXPECT_EQ(sin_calls, 513);
  auto T = [&](int i) { return table.entry(i); };
  EXPECT_EQ(T(100), std::sin(100 * 0.0122718463));

  // For 3.2, trunc(2.7) picks entry 2 with weight 1.2, which extrapolates past entry 3.
  const struct {
    double a, expected;
  } cases[] = {
      {3.7, 0.3 * T(3) + 0.7 * T(4)},
      {3.2, (1.0 - 1.2) * T(2) + 1.2 * T(3)},
      {-3.2, (1.0 - (-0.2)) * T(509) + (-0.2) * T(510)},
      {0.0, T(0)},
      {0.3, 0.7 * T(0) + 0.3 * T(1)},
      {-1.0, T(511)},
      {128.0, T(128)},
      {511.0, T(511)},  // entry 512 is never read
      {700.0, T(700 % 512)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_DOUBLE_EQ(table.Sin(c.a), c.expected);
  }
  // Whole-number angles read an entry exactly.
  EXPECT_EQ(table.Sin(0.0), 0.0);
  // The weight is exactly 0 here; for 37 it is 1, on index 36.
  EXPECT_EQ(table.Sin(-1.0), T(511));
  EXPECT_EQ(table.Sin(511.0), T(511));
  EXPECT_EQ(table.Sin(37.0), T(37));
  EXPECT_EQ(table.Cos(0.0), T(128));
  EXPECT_EQ(table.Cos(-128.0), T(0));
}

TEST(SineTableTest, NonFiniteAnglesStayDefined) {
  const SineTable table(HostMaths{CountingSin, nullptr, nullptr, nullptr});
  EXPECT_TRUE(std::isnan(table.Sin(std::nan(""))));
  // The weight itself becomes infinite, whichever entries are read.
  EXPECT_FALSE(std::isfinite(table.Sin(INFINITY)));
  EXPECT_TRUE(std::isfinite(table.Sin(1e12)));
}

}  // namespace
}  // namespace orbulet
