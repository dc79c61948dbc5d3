#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "host/core/session/call_context.h"
#include "host/core/pixels/sampling_cache.h"
#include "host/core/pixels/sampling_suites.h"
#include "host/core/pixels/test_world.h"

namespace host {
namespace {

using testing::TestWorld;

constexpr PF_Fixed Fix(double v) { return static_cast<PF_Fixed>(v * 65536.0); }
// The value the sampler actually receives.
constexpr double Fixed(double v) { return Fix(v) / 65536.0; }

// A small image whose channels vary differently in x and y, with padding
// of full intensity that a wrong stride would average in.
template <typename Pixel>
void Fill(TestWorld<Pixel>& w) {
  const double max = PixelTraits<Pixel>::kMax;
  for (A_long y = 0; y < w.height(); ++y) {
    for (A_long x = 0; x < w.width(); ++x) {
      const double v[4] = {((x * 7 + y * 3) % 11) / 10.0,
                           ((x * x + 2 * y) % 13) / 12.0,
                           ((x + 5 * y * y) % 17) / 16.0, (x % 2) * 1.0};
      for (int c = 0; c < 4; ++c) {
        w.at(x, y).*kChannels<Pixel>[c] =
            static_cast<typename PixelTraits<Pixel>::Channel>(
                PixelTraits<Pixel>::kInteger ? std::round(v[c] * max) : v[c]);
      }
    }
  }
}

template <typename Pixel>
Pixel PadOf() {
  Pixel p;
  for (auto ch : kChannels<Pixel>) {
    p.*ch = static_cast<typename PixelTraits<Pixel>::Channel>(
        PixelTraits<Pixel>::kMax);
  }
  return p;
}

// Weight of pixel i along one axis, written independently of the sampler:
// overlap of the pixel's square with the box cut to the world, or for a
// zero radius the tent around the clamped centre.
double BruteWeight(A_long i, double c, double r, A_long n) {
  if (r <= 0) {
    const double cc = std::clamp(c, 0.0, n - 1.0);
    return std::max(0.0, 1.0 - std::abs(i - cc));
  }
  const double lo = std::max(c - r, -0.5), hi = std::min(c + r, n - 0.5);
  if (hi <= lo) {  // beside the world: the nearest edge line
    return i == (c - r >= n - 0.5 ? n - 1 : 0) ? 1.0 : 0.0;
  }
  return std::max(0.0, std::min(hi, i + 0.5) - std::max(lo, i - 0.5));
}

template <typename Pixel>
std::array<double, 4> BruteAverage(const TestWorld<Pixel>& w, double x,
                                   double y, double rx, double ry) {
  std::array<double, 4> sum{};
  double total = 0;
  for (A_long j = 0; j < w.height(); ++j) {
    for (A_long i = 0; i < w.width(); ++i) {
      const double weight =
          BruteWeight(i, x, rx, w.width()) * BruteWeight(j, y, ry, w.height());
      total += weight;
      for (int c = 0; c < 4; ++c)
        sum[c] += weight * (w.at(i, j).*kChannels<Pixel>[c]);
    }
  }
  for (double& s : sum) s /= total;
  return sum;
}

// Allowed distance from the exact value: correct rounding for integer
// depths, float precision for float.
template <typename Pixel>
double Tolerance() {
  return PixelTraits<Pixel>::kInteger ? 0.5 + 1e-9 : 1e-6;
}

template <typename Pixel>
struct Suite;
template <>
struct Suite<PF_Pixel8> {
  static const auto& Get() { return Sampling8SuiteTable(); }
  static auto Nearest() { return Get().nn_sample; }
  static auto Bilinear() { return Get().subpixel_sample; }
  static auto Area() { return Get().area_sample; }
};
template <>
struct Suite<PF_Pixel16> {
  static const auto& Get() { return Sampling16SuiteTable(); }
  static auto Nearest() { return Get().nn_sample16; }
  static auto Bilinear() { return Get().subpixel_sample16; }
  static auto Area() { return Get().area_sample16; }
};
template <>
struct Suite<PF_PixelFloat> {
  static const auto& Get() { return SamplingFloatSuiteTable(); }
  static auto Nearest() { return Get().nn_sample_float; }
  static auto Bilinear() { return Get().subpixel_sample_float; }
  static auto Area() { return Get().area_sample_float; }
};

template <typename Pixel>
class SamplingTest : public ::testing::Test {
 protected:
  SamplingTest() : world_(9, 7, PadOf<Pixel>()) {
    Fill(world_);
    context_.sampling = &cache_;
    params_.src = world_.world();
  }
  PF_ProgPtr ref() { return EffectRefOf(context_); }

  Pixel Sample(PF_Err (*fn)(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*,
                            Pixel*),
               double x, double y, double rx = 0, double ry = 0) {
    PF_SampPB params = params_;
    params.x_radius = Fix(rx);
    params.y_radius = Fix(ry);
    Pixel out{};
    EXPECT_EQ(fn(ref(), Fix(x), Fix(y), &params, &out), PF_Err_NONE);
    return out;
  }

  void ExpectNear(const Pixel& got, const std::array<double, 4>& want,
                  double tolerance, const char* what) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(got.*kChannels<Pixel>[c], want[c], tolerance)
          << what << ", channel " << c;
    }
  }

  TestWorld<Pixel> world_;
  SamplingCache cache_;
  CallContext context_;
  PF_SampPB params_{};
};

using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(SamplingTest, Depths);

TYPED_TEST(SamplingTest, PointSamplesFollowTheCentreAndEdgeConventions) {
  using Pixel = TypeParam;
  const auto& w = this->world_;
  const auto exact = [&](A_long i, A_long j) {
    std::array<double, 4> v;
    for (int c = 0; c < 4; ++c) v[c] = w.at(i, j).*kChannels<Pixel>[c];
    return v;
  };
  // Centres are exact, and outside the world the edge pixel is read.
  for (auto [x, y, i, j] : {std::tuple{3.0, 2.0, 3, 2},
                            {-4.0, 2.0, 0, 2},
                            {3.0, 30.0, 3, 6},
                            {12.5, -0.75, 8, 0}}) {
    this->ExpectNear(this->Sample(Suite<Pixel>::Bilinear(), x, y), exact(i, j),
                     0, "bilinear at a centre or beyond an edge");
  }
  // Nearest: halfway rounds up, just below halfway rounds down.
  this->ExpectNear(this->Sample(Suite<Pixel>::Nearest(), 2.5, 3.49),
                   exact(3, 3), 0, "nearest");
  // Bilinear between centres, against the explicit formula.
  const double x = 4.25, y = 1.625;  // exact in 16.16
  std::array<double, 4> want;
  for (int c = 0; c < 4; ++c) {
    const auto at = [&](A_long i, A_long j) { return exact(i, j)[c]; };
    want[c] = (1 - 0.625) * ((0.75 * at(4, 1)) + 0.25 * at(5, 1)) +
              0.625 * (0.75 * at(4, 2) + 0.25 * at(5, 2));
  }
  this->ExpectNear(this->Sample(Suite<Pixel>::Bilinear(), x, y), want,
                   Tolerance<Pixel>(), "bilinear");
  // Area sampling with both radii zero is the very same point sample, and
  // needs no summed-area table.
  this->context_.sampling = nullptr;
  for (auto [px, py] : {std::pair{4.25, 1.625}, {-1.3, 8.2}, {0.5, 0.5}}) {
    const Pixel a = this->Sample(Suite<Pixel>::Area(), px, py);
    const Pixel b = this->Sample(Suite<Pixel>::Bilinear(), px, py);
    for (auto ch : kChannels<Pixel>) EXPECT_EQ(a.*ch, b.*ch);
  }
}

TYPED_TEST(SamplingTest, BoxAverageMatchesBruteForce) {
  using Pixel = TypeParam;
  struct Case {
    double x, y, rx, ry;
    const char* what;
  };
  const Case cases[] = {
      {4.0, 3.0, 1.5, 1.5, "whole pixels"},
      {4.3, 2.8, 0.7, 1.9, "fractional edges"},
      {3.9, 3.1, 0.1, 0.05, "inside one pixel"},
      {4.6, 3.2, 2.25, 0.0, "zero y radius: linear in y"},
      {0.4, 6.2, 3.0, 2.5, "cut at the left and bottom edges"},
      {4.0, 3.0, 40.0, 40.0, "larger than the world"},
      {20.0, 3.0, 1.0, 1.0, "wholly right of the world"},
      {-6.0, -9.0, 2.0, 2.0, "wholly above left"},
  };
  for (const Case& c : cases) {
    this->ExpectNear(this->Sample(Suite<Pixel>::Area(), c.x, c.y, c.rx, c.ry),
                     BruteAverage(this->world_, Fixed(c.x), Fixed(c.y),
                                  Fixed(c.rx), Fixed(c.ry)),
                     Tolerance<Pixel>(), c.what);
  }
  EXPECT_EQ(this->cache_.TableCount(), 1u) << "one table per world";
}

TYPED_TEST(SamplingTest, HalfPixelBoxEqualsBilinear) {
  using Pixel = TypeParam;
  for (auto [x, y] : {std::pair{4.25, 1.625}, {0.1, 5.9}, {7.75, 0.5}}) {
    const Pixel box = this->Sample(Suite<Pixel>::Area(), x, y, 0.5, 0.5);
    const Pixel lin = this->Sample(Suite<Pixel>::Bilinear(), x, y);
    for (auto ch : kChannels<Pixel>) {
      // Integer depths may differ by one where the exact value is a tie.
      EXPECT_NEAR(box.*ch, lin.*ch, PixelTraits<Pixel>::kInteger ? 1 : 1e-6);
    }
  }
}

TYPED_TEST(SamplingTest, RefusesMissingInputs) {
  using Pixel = TypeParam;
  Pixel out{};
  PF_SampPB params = this->params_;
  params.x_radius = Fix(1);
  this->context_.sampling = nullptr;
  EXPECT_EQ(Suite<Pixel>::Area()(this->ref(), 0, 0, &params, &out),
            PF_Err_BAD_CALLBACK_PARAM)
      << "a box needs the call's sampling cache";
  params.src = nullptr;
  EXPECT_EQ(Suite<Pixel>::Bilinear()(this->ref(), 0, 0, &params, &out),
            PF_Err_BAD_CALLBACK_PARAM);
}

// Many rows sample at once: the table is built once and every thread reads
// the same values as a lone caller.
TEST(SamplingCacheTest, ConcurrentFirstUseBuildsOneTable) {
  TestWorld<PF_Pixel8> world(300, 200);
  Fill(world);
  TestWorld<PF_Pixel8> other(300, 100);  // same layout, other pixels
  SamplingCache cache;
  CallContext context;
  context.sampling = &cache;
  const PF_SampPB params{Fix(2.5), Fix(1.25), 0, world.world(), {}};
  const auto sample = [&](A_long k) {
    PF_Pixel8 out{};
    Sampling8SuiteTable().area_sample(EffectRefOf(context), Fix(k % 300),
                                      Fix(k % 200), &params, &out);
    return out.alpha + 256 * (out.red + 256 * out.green);
  };
  std::vector<std::vector<int>> seen(8);
  std::vector<std::thread> threads;
  for (auto& s : seen) {
    threads.emplace_back([&s, &sample] {
      for (A_long k = 0; k < 2000; ++k) s.push_back(sample(k));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(cache.TableCount(), 1u);
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
  SamplingCache fresh;
  context.sampling = &fresh;
  EXPECT_EQ(sample(1234), seen[0][1234]);

  PF_SampPB other_params = params;
  other_params.src = other.world();
  PF_Pixel8 out{};
  Sampling8SuiteTable().area_sample(EffectRefOf(context), 0, 0, &other_params,
                                    &out);
  EXPECT_EQ(fresh.TableCount(), 2u) << "a second world gets its own table";
}

// A cache borrowing shared tables answers as one that builds its own, for a
// world holding the shared image's pixels, and builds its own for a world
// whose pixels differ: a table borrowed there would average stale pixels.
TEST(SamplingCacheTest, BorrowsSharedTablesOnlyForTheSamePixels) {
  TestWorld<PF_Pixel16> image(12, 9);
  TestWorld<PF_Pixel16> copy(12, 9, PadOf<PF_Pixel16>());  // other padding
  TestWorld<PF_Pixel16> changed(12, 9);
  Fill(image);
  Fill(copy);
  Fill(changed);
  changed.at(5, 4).red = 32768;
  SharedSamplingTables shared(*image.world(), sizeof(PF_Pixel16));

  const auto sample = [](SamplingCache& cache, TestWorld<PF_Pixel16>& world) {
    CallContext context;
    context.sampling = &cache;
    const PF_SampPB params{Fix(1.5), Fix(1.25), 0, world.world(), {}};
    PF_Pixel16 out{};
    EXPECT_EQ(Sampling16SuiteTable().area_sample16(EffectRefOf(context), Fix(5.25),
                                                   Fix(3.75), &params, &out),
              PF_Err_NONE);
    return out;
  };
  const auto same = [](const PF_Pixel16& a, const PF_Pixel16& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  for (TestWorld<PF_Pixel16>* world : {&copy, &changed}) {
    SamplingCache borrowing;
    borrowing.Borrow(&shared);
    SamplingCache own;
    EXPECT_TRUE(same(sample(borrowing, *world), sample(own, *world)));
  }
  SamplingCache own;
  EXPECT_FALSE(same(sample(own, changed), sample(own, copy)))
      << "the changed pixel lies inside the box";
}

}  // namespace
}  // namespace host
