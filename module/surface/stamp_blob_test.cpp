/*
 * Stamps blobs into small guarded fields and checks the pixels they raise, the pixels they leave
 * alone and the memory around them. StampValues supplies the scale and square root, and TestField
 * owns the cells, lends them out as a FieldBuffer and then inspects them. Most checks go through
 * StampBlob. The box test calls PrepareBlobKernel alone, and the last test prepares a kernel once
 * and feeds it to both the lane and the scalar accumulator. Comparisons are mostly exact, down to
 * the bits, so a change in rounding or in the order of additions can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "module/surface/accumulate_blob_kernel_scalar.h"
#include "module/surface/blob_kernel.h"
#include "module/surface/field_buffer.h"
#include "module/surface/stamp_blob.h"

namespace orbulet {
namespace {

double HostSqrt(double v) { return std::sqrt(v); }

// What StampBlob reads: the host's sqrt and the scale's two stamp factors,
// buffer pixels per working unit.
struct StampValues {
  // Only the square root is set and the other entries are null, so a stamp that starts to use
  // another host function needs it filled in here.
  HostMaths maths{nullptr, nullptr, HostSqrt, nullptr};
  PixelScale scale{};
  explicit StampValues(double x_factor = 1.0, double y_factor = 1.0) {
    scale.stamp_to_buffer_x = x_factor;
    scale.to_buffer_y = y_factor;
  }
};

// A field of -0.2 with padded rows and a guard row above and below, so that
// a write outside the width or height shows up.
class TestField {
 public:
  // The padding sits to the right of each row, so a write just left of column 0 lands in the
  // padding of the row above. With width 20 a row takes 23 cells: pixel (0, 0) is cell 23, and
  // column -1 of that row is cell 22, a guard.
  static constexpr A_long kPad = 3;
  TestField(A_long width, A_long height)
      : width_(width), height_(height),
        cells_((width + kPad) * (height + 2), kGuard) {
    for (A_long y = 0; y < height; ++y) {
      for (A_long x = 0; x < width; ++x) at(x, y) = kFieldEmpty;
    }
  }
  // Points into cells_, so the result must not outlive this field. Data starts one full row in,
  // which leaves the first row as guard, and the row length in bytes includes the padding.
  FieldBuffer buffer() {
    return FieldBuffer{reinterpret_cast<char*>(&cells_[width_ + kPad]),
                       static_cast<A_long>((width_ + kPad) * sizeof(float)),
                       width_, height_};
  }
  float& at(A_long x, A_long y) { return cells_[(y + 1) * (width_ + kPad) + x]; }
  // How far pixel (x, y) rose above -0.2.
  float rise(A_long x, A_long y) { return at(x, y) - kFieldEmpty; }
  // Compares bits rather than values, so -0.0 and +0.0 count as different.
  bool untouched(A_long x, A_long y) { return Bits(at(x, y)) == Bits(kFieldEmpty); }
  // Also false when a guard was overwritten. A test expecting false therefore checks guards_intact
  // separately, or stray writes alone could satisfy it.
  bool all_untouched() {
    for (A_long y = 0; y < height_; ++y) {
      for (A_long x = 0; x < width_; ++x) {
        if (!untouched(x, y)) return false;
      }
    }
    return guards_intact();
  }
  bool guards_intact() const {
    for (A_long i = 0; i < static_cast<A_long>(cells_.size()); ++i) {
      // Row -1 is the guard row above and row height_ the one below. With 23 cells per row, cell
      // 43 gives row 0, column 20, which is padding for a width of 20.
      const A_long row = i / (width_ + kPad) - 1, col = i % (width_ + kPad);
      const bool inside = row >= 0 && row < height_ && col < width_;
      if (!inside && Bits(cells_[i]) != Bits(kGuard)) return false;
    }
    return true;
  }
  // Both fields must have the same dimensions, since the byte count comes from this one alone.
  // Guards and padding are compared too.
  bool same_bits(const TestField& other) const {
    return std::memcmp(cells_.data(), other.cells_.data(),
                       cells_.size() * sizeof(float)) == 0;
  }

 private:
  static constexpr float kGuard = 12345.0f;
  static uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  }
  A_long width_, height_;
  std::vector<float> cells_;
};

Point P(double x, double y) { return {x, y}; }

// The segment and r are in working units, x and y in buffer pixels. Strength is 1 in these cases,
// so rise is the bare kernel value.
struct RiseCase {
  const char* name;
  Point a, b;
  double r;
  bool half_resolution;
  A_long x, y;
  double rise;  // < 0: the pixel must stay untouched
  double tolerance;
};

TEST(StampBlobTest, KernelValuesAtChosenPixels) {
  // For the stretched blob the segment is 12 long, so the half-axis along it is 4 + 12 / 3 = 8
  // about x = 16. Column 23 lies 7 away, which scales to 7 * 4 / 8 = 3.5, so d2 = 12.25 and the
  // value is (1 - 12.25 / 16)^3 = 0.01287. Column 24 scales to exactly 4, where the kernel ends.
  const RiseCase cases[] = {
      {"centre of a point blob", P(10, 10), P(10, 10), 4, false, 10, 10, 1.0, 0},
      {"two rows down, d2 = 4", P(10, 10), P(10, 10), 4, false, 10, 12, 0.421875, 0},
      {"two columns right, stretched by the 0.1 direction", P(10, 10), P(10, 10), 4,
       false, 12, 10, 0.4289, 5e-5},
      {"d2 = r2 stays untouched", P(10, 10), P(10, 10), 4, false, 10, 14, -1, 0},
      {"centre of a stretched blob", P(10, 10), P(22, 10), 4, false, 16, 10, 1.0, 0},
      {"along the segment, d2 = 12.25", P(10, 10), P(22, 10), 4, false, 23, 10,
       0.012874603271484375, 0},
      {"across the segment, d2 = 9", P(10, 10), P(22, 10), 4, false, 16, 13,
       0.083740234375, 0},
      {"past the stretched rim", P(10, 10), P(22, 10), 4, false, 24, 10, -1, 0},
      {"half resolution centre", P(10, 10), P(10, 10), 4, true, 5, 5, 1.0, 0},
      {"half resolution, one row is two units", P(10, 10), P(10, 10), 4, true, 5, 6,
       0.421875, 0},
  };
  for (const RiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    StampValues host = c.half_resolution ? StampValues(0.5, 0.5) : StampValues();
    TestField field(40, 30);
    FieldBuffer buffer = field.buffer();
    StampBlob(host.maths, host.scale, c.a, c.b, 1.0, c.r, buffer);
    if (c.rise < 0) {
      EXPECT_TRUE(field.untouched(c.x, c.y));
    } else if (c.tolerance == 0) {
      // Exact: the kernel value is rounded to float and added to -0.2f.
      EXPECT_EQ(field.at(c.x, c.y),
                kFieldEmpty + static_cast<float>(c.rise));
    } else {
      // The expected 0.4289 is itself rounded, hence the tolerance. It fits a column half-axis of
      // 4 + 0.1 / 3: (1 - 4 / 16.268)^3 = 0.42886.
      EXPECT_NEAR(field.rise(c.x, c.y), c.rise, c.tolerance);
    }
    EXPECT_TRUE(field.guards_intact());
  }
}

TEST(StampBlobTest, RadiusBelowOneActsAsOne) {
  StampValues host;
  TestField small(20, 20), unit(20, 20);
  FieldBuffer small_buffer = small.buffer(), unit_buffer = unit.buffer();
  StampBlob(host.maths, host.scale, P(10, 10), P(10, 10), 1.0, 0.3, small_buffer);
  StampBlob(host.maths, host.scale, P(10, 10), P(10, 10), 1.0, 1.0, unit_buffer);
  EXPECT_TRUE(small.same_bits(unit));
  EXPECT_FALSE(small.untouched(11, 10));  // beyond 0.3, inside 1.0 stretched
}

TEST(StampBlobTest, RepeatedStampAddsTwice) {
  StampValues host;
  TestField field(20, 20);
  FieldBuffer buffer = field.buffer();
  StampBlob(host.maths, host.scale, P(10, 10), P(10, 10), 1.0, 4, buffer);
  StampBlob(host.maths, host.scale, P(10, 10), P(10, 10), 1.0, 4, buffer);
  // The brackets follow the two stamps: each sum is rounded to float before the next, so adding
  // 2.0f at once might give other bits.
  EXPECT_EQ(field.at(10, 10), (kFieldEmpty + 1.0f) + 1.0f);
  EXPECT_EQ(field.at(10, 12), (kFieldEmpty + 0.421875f) + 0.421875f);
}

TEST(StampBlobTest, BoxesOutsideTheBufferChangeNothing) {
  StampValues host;
  const struct {
    const char* name;
    Point at;
  } cases[] = {
      {"left of column 0", P(-6, 10)},
      {"right of the last column", P(26, 10)},
      {"above row 0", P(10, -6)},
      {"below the last row", P(10, 25)},
  };
  // Each centre lies at least 6 pixels beyond the nearest row or column, while the radius is 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestField field(20, 20);
    FieldBuffer buffer = field.buffer();
    StampBlob(host.maths, host.scale, c.at, c.at, 1.0, 4, buffer);
    EXPECT_TRUE(field.all_untouched());
  }
}

TEST(StampBlobTest, BlobsAcrossEveryEdgeStayInside) {
  StampValues host;
  const Point centres[] = {P(0, 0), P(19, 0), P(0, 19), P(19, 19), P(-2, 9),
                               P(21, 9)};
  for (const Point& c : centres) {
    TestField field(20, 20);
    FieldBuffer buffer = field.buffer();
    // The last centre starts two columns past the edge and still reaches in: the midpoint is x =
    // 22.5 and the long half-axis about 4 + 3.16 / 3 = 5.05, so column 19 is covered.
    StampBlob(host.maths, host.scale, c, P(c.x + 3, c.y + 1), 1.0, 4, buffer);
    EXPECT_TRUE(field.guards_intact());
    EXPECT_FALSE(field.all_untouched());
  }
}

TEST(StampBlobTest, BoxEdgesTruncateTowardZero) {
  StampValues host;
  TestField field(20, 20);
  BlobKernel kernel;
  // Right edge (rx + b1) + 1 = -0.7 truncates to column 0, which is inside
  // the buffer; rounding down would have put the box outside.
  ASSERT_TRUE(PrepareBlobKernel(host.maths, host.scale, P(-5.7, 10), P(-5.7, 10), 1.0, 4,
                                field.buffer(), kernel));
  EXPECT_EQ(kernel.first_column, 0);
  EXPECT_EQ(kernel.last_column, 0);
  // Left edge a1 - rx = -0.7 truncates to 0 as well; the right one to 8.
  ASSERT_TRUE(PrepareBlobKernel(host.maths, host.scale, P(3.3, 10), P(3.3, 10), 1.0, 4,
                                field.buffer(), kernel));
  EXPECT_EQ(kernel.first_column, 0);
  EXPECT_EQ(kernel.last_column, 8);
  // Rows follow the same rule: 10 - 4 = 6 and 10 + 4 + 1 = 15. The box may thus hold a row beyond
  // the radius, which the kernel itself leaves alone.
  EXPECT_EQ(kernel.first_row, 6);
  EXPECT_EQ(kernel.last_row, 15);
}

TEST(StampBlobTest, NonFiniteBlobsAreLeftOut) {
  StampValues host;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Point a, b;
    double r;
  } cases[] = {
      {P(nan, 10), P(10, 10), 4},  {P(10, 10), P(10, -inf), 4},
      {P(10, 10), P(10, 10), nan}, {P(10, 10), P(10, 10), inf},
  };
  // One bad coordinate or radius is enough to drop the whole blob; a single not-a-number added to
  // the field would stay there through later stamps.
  for (const auto& c : cases) {
    TestField field(20, 20);
    FieldBuffer buffer = field.buffer();
    StampBlob(host.maths, host.scale, c.a, c.b, 1.0, c.r, buffer);
    EXPECT_TRUE(field.all_untouched());
  }
}

TEST(StampBlobTest, HugeFiniteBlobsStayDefined) {
  // Boxes far beyond the 32-bit range saturate and clip to the buffer.
  StampValues host;
  TestField field(20, 20);
  FieldBuffer buffer = field.buffer();
  // The segment is 2e300 long, and the square of that overflows a double to infinity. Whether such
  // a blob raises any pixel is left open; the field must stay finite and the guards whole.
  StampBlob(host.maths, host.scale, P(-1e300, 5), P(1e300, 5), 1.0, 4, buffer);
  StampBlob(host.maths, host.scale, P(10, 10), P(10, 10), 1.0, 1e30, buffer);
  EXPECT_TRUE(field.guards_intact());
  for (A_long y = 0; y < 20; ++y) {
    for (A_long x = 0; x < 20; ++x) EXPECT_TRUE(std::isfinite(field.at(x, y)));
  }
}

// The lane kernel must give exactly the field of the row-by-row reference:
// random blobs of every size, partly outside, at several scales, summed.
TEST(StampBlobTest, LanesMatchTheScalarReferenceBitForBit) {
  const struct {
    double x_factor, y_factor;  // downsample and pixel aspect folded in
  } scales[] = {{1.0, 1.0}, {0.5, 0.5}, {0.5, 1.0},
                {(11.0 / 10.0) * (1.0 / 3.0), 1.0 / 3.0}};
  // A fixed seed repeats the run on one toolchain. Other standard libraries may draw other blobs,
  // which does no harm because both accumulators get the same kernel.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> position(-30.0, 130.0);
  std::uniform_real_distribution<double> offset(-25.0, 25.0);
  std::uniform_real_distribution<double> radius(0.2, 24.0);
  std::uniform_real_distribution<double> strength(0.05, 2.0);
  for (const auto& scale : scales) {
    StampValues host(scale.x_factor, scale.y_factor);
    // An odd width leaves a remainder for lanes of 2, 4 or 8 pixels.
    TestField lanes(97, 61), reference(97, 61);
    // Pixels that a blob's box covers outside its ellipse keep their bits,
    // also a -0.0 that adding +0.0 would turn into +0.0.
    for (A_long x = 0; x < 97; x += 2) {
      lanes.at(x, 30) = reference.at(x, 30) = -0.0f;
    }
    FieldBuffer lane_buffer = lanes.buffer(), reference_buffer = reference.buffer();
    for (int i = 0; i < 400; ++i) {
      const Point a = P(position(random), position(random));
      // Every fifth blob is nearly a point, about 0.05 long, to exercise very short segments among
      // the long ones.
      const bool short_segment = i % 5 == 0;
      const Point b = short_segment ? P(a.x + 0.01, a.y - 0.05)
                                        : P(a.x + offset(random), a.y + offset(random));
      const double r = radius(random), s = strength(random);
      BlobKernel kernel;
      // A rejected blob is skipped for both fields, so they stay in step. The kernel is prepared
      // against one buffer but serves both, which requires equal dimensions.
      if (!PrepareBlobKernel(host.maths, host.scale, a, b, s, r, lane_buffer, kernel)) continue;
      AccumulateBlobKernel(kernel, lane_buffer);
      AccumulateBlobKernelScalar(kernel, reference_buffer);
    }
    EXPECT_TRUE(lanes.same_bits(reference));
    EXPECT_FALSE(lanes.all_untouched());
  }
}

}  // namespace
}  // namespace orbulet
