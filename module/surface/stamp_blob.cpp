#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "module/surface/stamp_blob.h"

#include "module/common/saturating_trunc.h"
#include "module/surface/accumulate_blob_kernel_scalar.h"
#include "module/surface/blob_kernel.h"

namespace orbulet {
namespace {

// Segments shorter than this (squared, working units) give no direction; they
// take the direction (0.1, dy) instead.
constexpr double kShortSegmentSquared = 0.01;
constexpr double kShortSegmentDx = 0.1;
// The kernel's along-segment half-axis grows by a third of the segment.
constexpr double kStretchDivisor = 3.0;
constexpr double kMinRadius = 1.0;

// First and last buffer index covered by the projection [lo - rad, hi + rad]
// of a blob on one axis, truncated toward zero, clipped to [0, size - 1];
// false when the span misses the buffer.
bool ClipSpan(double a, double b, double rad, A_long size, A_long& first,
              A_long& last) {
  int32_t lo, hi;
  if (b > a) {
    lo = SaturatingTrunc32(a - rad);
    hi = SaturatingTrunc32((rad + b) + 1.0);
  } else {
    lo = SaturatingTrunc32(b - rad);
    hi = SaturatingTrunc32((rad + a) + 1.0);
  }
  if (lo > size - 1 || hi < 0) return false;
  first = lo < 0 ? 0 : lo;
  last = hi > size - 1 ? size - 1 : hi;
  return true;
}

#if defined(__GNUC__)
// Rows handled side by side: kBlocks blocks of four doubles (one AVX or two
// SSE2 registers each), enough independent u, v chains to hide the latency
// of the per-column additions.
constexpr int kBlockLanes = 4;
constexpr int kBlocks = 2;
constexpr int kLanes = kBlocks * kBlockLanes;

using LaneDouble = double __attribute__((vector_size(kBlockLanes * sizeof(double))));
using LaneFloat = float __attribute__((vector_size(kBlockLanes * sizeof(float))));
#if defined(__clang__)
#define ORBULET_SHUFFLE(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
using LaneIndex = int32_t __attribute__((vector_size(kBlockLanes * sizeof(int32_t))));
#define ORBULET_SHUFFLE(a, b, i, j, k, l) \
  __builtin_shuffle(a, b, LaneIndex{i, j, k, l})
#endif
#define ORBULET_INLINE inline __attribute__((always_inline))
// The helpers below pass and return lane vectors by value; they are always
// inlined into the kernel, so no calling convention ever carries them and
// GCC's note that the vector ABI differs between targets does not apply.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#define ORBULET_HAS_LANES 1

// On x86-64 the lanes are compiled twice, for the baseline instruction set
// and for AVX2, and the processor picks at run time. Both copies do the same
// operations in the same order (no fused multiply-add), so they give the
// same bits; AVX2 only holds four doubles per register instead of two.
#if defined(__x86_64__) && !defined(__clang__)
#define ORBULET_AVX2_COPY 1
#endif

// The per-call values broadcast to every lane.
struct LaneConstants {
  LaneDouble one, inverse, strength, u_step, v_step, radius_squared;
  LaneDouble negative_zero;
};

ORBULET_INLINE LaneConstants ConstantsOf(const BlobKernel& kernel) {
  const LaneDouble zero{};
  return {zero + 1.0,
          zero + kernel.inverse_radius_squared,
          zero + kernel.strength,
          zero + kernel.u_per_column,
          zero + kernel.v_per_column,
          zero + kernel.radius_squared,
          LaneDouble{-0.0, -0.0, -0.0, -0.0}};
}

// d^2 of one column for a block of four rows; then u and v step one column
// right.
ORBULET_INLINE LaneDouble ColumnDistance(const LaneConstants& c, LaneDouble& u,
                                         LaneDouble& v) {
  const LaneDouble d2 = v * v + u * u;
  u -= c.u_step;
  v += c.v_step;
  return d2;
}

// The additions for a column's d^2: the kernel where d^2 < r^2, else -0.0,
// which leaves every float bit for bit as it is (-0 + -0 is -0).
ORBULET_INLINE LaneFloat ColumnValues(const LaneConstants& c,
                                      const LaneDouble& d2) {
  const LaneDouble t = c.one - d2 * c.inverse;
  const LaneDouble value = ((t * c.strength) * t) * t;
  return __builtin_convertvector(d2 < c.radius_squared ? value : c.negative_zero,
                                 LaneFloat);
}

ORBULET_INLINE LaneFloat ColumnValues(const LaneConstants& c, LaneDouble& u,
                                      LaneDouble& v) {
  return ColumnValues(c, ColumnDistance(c, u, v));
}

// 1 in the lanes whose d^2 is inside, else 0 (also for a NaN d^2).
ORBULET_INLINE LaneDouble Inside(const LaneConstants& c, const LaneDouble& d2) {
  return d2 < c.radius_squared ? c.one : LaneDouble{};
}

// Columns x to x + 3 of a block: skipped when no pixel is inside; else the
// column values (one row per lane) turned into row values (one column per
// lane) and added four pixels at a time, in lane order, so that lanes
// sharing the last row add in turn.
ORBULET_INLINE void AccumulateFourColumns(const LaneConstants& c, LaneDouble& u,
                                          LaneDouble& v, float* const* rows,
                                          A_long x) {
  const LaneDouble d0 = ColumnDistance(c, u, v);
  const LaneDouble d1 = ColumnDistance(c, u, v);
  const LaneDouble d2 = ColumnDistance(c, u, v);
  const LaneDouble d3 = ColumnDistance(c, u, v);
  const LaneDouble hits =
      (Inside(c, d0) + Inside(c, d1)) + (Inside(c, d2) + Inside(c, d3));
  if ((hits[0] + hits[1]) + (hits[2] + hits[3]) == 0.0) return;
  const LaneFloat c0 = ColumnValues(c, d0);
  const LaneFloat c1 = ColumnValues(c, d1);
  const LaneFloat c2 = ColumnValues(c, d2);
  const LaneFloat c3 = ColumnValues(c, d3);
  const LaneFloat t0 = ORBULET_SHUFFLE(c0, c1, 0, 4, 1, 5);
  const LaneFloat t1 = ORBULET_SHUFFLE(c0, c1, 2, 6, 3, 7);
  const LaneFloat t2 = ORBULET_SHUFFLE(c2, c3, 0, 4, 1, 5);
  const LaneFloat t3 = ORBULET_SHUFFLE(c2, c3, 2, 6, 3, 7);
  const LaneFloat by_row[kBlockLanes] = {
      ORBULET_SHUFFLE(t0, t2, 0, 1, 4, 5), ORBULET_SHUFFLE(t0, t2, 2, 3, 6, 7),
      ORBULET_SHUFFLE(t1, t3, 0, 1, 4, 5), ORBULET_SHUFFLE(t1, t3, 2, 3, 6, 7)};
#pragma GCC unroll 4
  for (int lane = 0; lane < kBlockLanes; ++lane) {
    LaneFloat pixels;
    std::memcpy(&pixels, rows[lane] + x, sizeof pixels);
    pixels += by_row[lane];
    std::memcpy(rows[lane] + x, &pixels, sizeof pixels);
  }
}

// One column of a block, one pixel per row.
ORBULET_INLINE void AccumulateColumn(const LaneConstants& c, LaneDouble& u,
                                     LaneDouble& v, float* const* rows,
                                     A_long x) {
  const LaneFloat add = ColumnValues(c, u, v);
#pragma GCC unroll 4
  for (int lane = 0; lane < kBlockLanes; ++lane) rows[lane][x] += add[lane];
}
#endif  // __GNUC__

}  // namespace

bool PrepareBlobKernel(const HostMaths& maths, const PixelScale& scale,
                       const Point& a, const Point& b, double s, double r,
                       const FieldBuffer& field, BlobKernel& kernel) {
  if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) &&
        std::isfinite(b.y) && std::isfinite(r))) {
    return false;
  }
  const double bx = scale.stamp_to_buffer_x;
  const double by = scale.to_buffer_y;

  double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double q = dx * dx + dy * dy;
  if (q < kShortSegmentSquared) {
    dx = kShortSegmentDx;
    q = dy * dy + kShortSegmentDx * kShortSegmentDx;
  }
  if (r < kMinRadius) r = kMinRadius;

  const double a1 = a.x * bx, b1 = b.x * bx;
  const double a2 = a.y * by, b2 = b.y * by;
  const double rx = bx * r, ry = by * r;
  if (!ClipSpan(a1, b1, rx, field.width, kernel.first_column,
                kernel.last_column) ||
      !ClipSpan(a2, b2, ry, field.height, kernel.first_row, kernel.last_row)) {
    return false;
  }

  const double length = maths.sqrt(q);
  const double k = (1.0 / length) / (length / (kStretchDivisor * r) + 1.0);
  const double cx = (b1 + a1) * 0.5;
  const double cy = (b2 + a2) * 0.5;
  kernel.u_per_column = k * dx / bx;
  kernel.u_per_row = k * dy / by;
  kernel.v_per_column = (dy / length) / bx;
  kernel.v_per_row = (dx / length) / by;
  const double ox = cx - kernel.first_column;
  const double oy = cy - kernel.first_row;
  kernel.u = ox * kernel.u_per_column + oy * kernel.u_per_row;
  kernel.v = oy * kernel.v_per_row - ox * kernel.v_per_column;
  kernel.radius_squared = r * r;
  kernel.inverse_radius_squared = 1.0 / (r * r);
  kernel.strength = s;
  return true;
}

#if defined(ORBULET_HAS_LANES)
namespace {

ORBULET_INLINE void AccumulateLanes(const BlobKernel& kernel,
                                    FieldBuffer& field) {
  const LaneConstants c = ConstantsOf(kernel);
  double row_u = kernel.u, row_v = kernel.v;
  for (A_long y = kernel.first_row; y <= kernel.last_row; y += kLanes) {
    // Each lane's start is stepped down from the previous row's, exactly as
    // the row-by-row order steps it; within a row the columns keep their
    // serial chain. Lanes past the last row start at u = infinity, whose
    // d^2 is never below r^2 (nor is the NaN it may turn into), so they only
    // ever add -0.0, to the last row.
    double lane_u[kLanes], lane_v[kLanes];
    float* rows[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      const bool active = y + lane <= kernel.last_row;
      lane_u[lane] = active ? row_u : INFINITY;
      lane_v[lane] = row_v;
      rows[lane] = field.Row(active ? y + lane : kernel.last_row);
      row_u -= kernel.u_per_row;
      row_v -= kernel.v_per_row;
    }
    LaneDouble u[kBlocks], v[kBlocks];
    std::memcpy(u, lane_u, sizeof u);
    std::memcpy(v, lane_v, sizeof v);
    A_long x = kernel.first_column;
    for (; x + 3 <= kernel.last_column; x += 4) {
#pragma GCC unroll 2
      for (int b = 0; b < kBlocks; ++b) {
        AccumulateFourColumns(c, u[b], v[b], rows + b * kBlockLanes, x);
      }
    }
    for (; x <= kernel.last_column; ++x) {
#pragma GCC unroll 2
      for (int b = 0; b < kBlocks; ++b) {
        AccumulateColumn(c, u[b], v[b], rows + b * kBlockLanes, x);
      }
    }
  }
}

void AccumulateLanesBaseline(const BlobKernel& kernel, FieldBuffer& field) {
  AccumulateLanes(kernel, field);
}

#if defined(ORBULET_AVX2_COPY)
__attribute__((target("avx2"))) void AccumulateLanesAvx2(
    const BlobKernel& kernel, FieldBuffer& field) {
  AccumulateLanes(kernel, field);
}

// The copy for this process, picked once: AVX2 where the processor has it,
// unless the environment holds ORBULET_STAMPING=baseline. That lets a test
// run both copies on one machine and check that they agree; it changes the
// speed only, never a value. Read-only after its first use.
bool UseAvx2Copy() {
  static const bool use = [] {
    const char* choice = std::getenv("ORBULET_STAMPING");
    const bool baseline = choice != nullptr && std::strcmp(choice, "baseline") == 0;
    return !baseline && __builtin_cpu_supports("avx2");
  }();
  return use;
}

#endif

}  // namespace

void AccumulateBlobKernel(const BlobKernel& kernel, FieldBuffer& field) {
#if defined(ORBULET_AVX2_COPY)
  if (UseAvx2Copy()) {
    AccumulateLanesAvx2(kernel, field);
    return;
  }
#endif
  AccumulateLanesBaseline(kernel, field);
}
#else
// Compilers without vector extensions run the rows one after the other; the
// values are the same, only slower.
void AccumulateBlobKernel(const BlobKernel& kernel, FieldBuffer& field) {
  AccumulateBlobKernelScalar(kernel, field);
}
#endif

void StampBlob(const HostMaths& maths, const PixelScale& scale, const Point& a,
               const Point& b, double s, double r, FieldBuffer& field) {
  BlobKernel kernel;
  if (PrepareBlobKernel(maths, scale, a, b, s, r, field, kernel)) {
    AccumulateBlobKernel(kernel, field);
  }
}

}  // namespace orbulet
