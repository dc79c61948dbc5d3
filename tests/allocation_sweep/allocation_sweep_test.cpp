// Every allocation failing in turn while a small host drives the module:
// the frei0r filter's instance, and frames rendered through the host core at
// each depth, by both paths and on the host core's pool. The process must
// never end (no terminate from a callback, a destructor or a thread pool),
// and a frame reported as rendered must be the frame: the filter's output is
// the rendered frame or the input passed through, never the host's buffer
// left as it was; a render that returns no error returns the reference frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/session/session.h"
#include "programs/frei0r/filter_instance.h"
#include "programs/frei0r/plugin_catalog.h"
#include "programs/frei0r/testing/filter_testing.h"
#include "tests/allocation_sweep/failing_allocator.h"

namespace {

constexpr A_long kWidth = 24;
constexpr A_long kHeight = 16;

// Runs `attempt` with the n-th allocation failing, for n = 1, 2, ... until a
// run makes fewer than n allocations (every allocation has failed once).
template <typename Attempt>
std::int64_t Sweep(Attempt&& attempt) {
  std::int64_t n = 1;
  for (;; ++n) {
    sweep::Arm(n);
    attempt(n);
    if (sweep::Disarm() < n) return n - 1;
  }
}

// The filter's instances render on one thread, so that the n-th allocation
// is the same in every run.
std::shared_ptr<const orbulet_frei0r::PluginCatalog> SerialCatalog() {
  auto catalog = std::make_shared<orbulet_frei0r::PluginCatalog>(
      *orbulet_frei0r::testing::TestCatalog());
  catalog->rows = host::MakeParallelFor(1);
  return catalog;
}

TEST(AllocationSweepTest, TheFilterAlwaysHandsBackAWholeFrame) {
  const auto catalog = SerialCatalog();
  const std::vector<std::uint32_t> input = orbulet_frei0r::testing::TestFrame(kWidth, kHeight);
  const double time_ms = 400;
  std::vector<std::uint32_t> rendered(input.size());
  {
    orbulet_frei0r::testing::Messages messages;
    orbulet_frei0r::FilterInstance instance(catalog, kWidth, kHeight, messages.Sink());
    instance.Update(time_ms, input.data(), rendered.data(), orbulet_frei0r::testing::kMlt);
  }
  ASSERT_NE(rendered, input) << "the reference frame shows no effect";

  int passed_through = 0;
  int refused = 0;
  const std::int64_t allocations = Sweep([&](std::int64_t n) {
    std::vector<std::uint32_t> output;
    std::unique_ptr<orbulet_frei0r::FilterInstance> instance;
    orbulet_frei0r::testing::Messages messages;
    try {
      output.assign(input.size(), 0xDEADBEEFu);  // the host's buffer
      instance = std::make_unique<orbulet_frei0r::FilterInstance>(catalog, kWidth, kHeight,
                                                                  messages.Sink());
    } catch (const std::exception&) {
      ++refused;  // f0r_construct answers null: the host shows no filter
      return;
    }
    instance->Update(time_ms, input.data(), output.data(), orbulet_frei0r::testing::kMlt);
    instance.reset();
    if (output == input) {
      ++passed_through;
    } else {
      EXPECT_EQ(output, rendered) << "allocation " << n
                                  << " failing: neither the frame nor the input";
    }
  });
  std::cout << allocations << " allocations; " << refused << " instances refused, "
            << passed_through << " frames passed through\n";
  EXPECT_GT(passed_through, 0) << "no failure reached a frame";
}

struct RenderCase {
  const char* name;
  host::Depth depth;
  host::RenderPath path;
  A_long quality;
  int threads;  // 1: serial; more: the host core's pool, made in the run
};

std::vector<std::byte> Pixels(const host::OwnedWorld& world) {
  std::vector<std::byte> bytes;
  const auto row = static_cast<std::size_t>(world.width()) *
                   static_cast<std::size_t>(host::BytesPerPixel(world.depth()));
  const auto* data = static_cast<const std::byte*>(world.world().data);
  for (A_long y = 0; y < world.height(); ++y) {
    bytes.insert(bytes.end(), data + static_cast<std::size_t>(y) * world.rowbytes(),
                 data + static_cast<std::size_t>(y) * world.rowbytes() + row);
  }
  return bytes;
}

// One host's whole run: load, set up, a frame. Null when the host would stop
// (an error or an exception); else the frame.
std::optional<std::vector<std::byte>> RenderOnce(const RenderCase& c,
                                                  const std::vector<std::uint32_t>& layer) {
  try {
    host::Session session(orbulet_frei0r::testing::TestCatalog()->module);
    session.SetParallelFor(c.threads == 1 ? host::MakeParallelFor(1)
                                          : host::MakeThreadPoolParallelFor(c.threads));
    if (session.GlobalSetup().error != PF_Err_NONE) return std::nullopt;
    if (session.ParamsSetup().error != PF_Err_NONE) return std::nullopt;
    session.SetInputLayer(orbulet_frei0r::WorldFromRgba(layer.data(), kWidth, kHeight, kWidth,
                                                        *host::MakeParallelFor(1)));
    host::RenderSettings settings;
    settings.depth = c.depth;
    settings.path = c.path;
    settings.quality = c.quality;
    const host::FrameResult result = session.RenderFrame(host::TimeOfFrame(12, settings.rate),
                                                         settings);
    if (result.error != PF_Err_NONE) return std::nullopt;
    return Pixels(result.frame);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

TEST(AllocationSweepTest, ARenderThatReportsNoErrorHoldsTheFrame) {
  const std::vector<std::uint32_t> layer = orbulet_frei0r::testing::TestFrame(kWidth, kHeight, 3);
  const RenderCase cases[] = {
      {"8-bit smart", host::Depth::k8, host::RenderPath::kSmart, PF_Quality_HI, 1},
      {"16-bit plain", host::Depth::k16, host::RenderPath::kPlain, PF_Quality_LO, 1},
      {"float smart", host::Depth::kFloat, host::RenderPath::kSmart, PF_Quality_HI, 1},
      // Rows on three threads: the allocations' order varies from run to
      // run, but the pool's start-up and the rows' hand-off fail too.
      {"8-bit smart, pool of 3", host::Depth::k8, host::RenderPath::kSmart, PF_Quality_HI, 3},
  };
  for (const RenderCase& c : cases) {
    const std::optional<std::vector<std::byte>> reference = RenderOnce(c, layer);
    ASSERT_TRUE(reference) << c.name;
    int failed = 0;
    const std::int64_t allocations = Sweep([&](std::int64_t n) {
      const std::optional<std::vector<std::byte>> frame = RenderOnce(c, layer);
      if (!frame) {
        ++failed;
      } else {
        EXPECT_TRUE(*frame == *reference)
            << c.name << ": allocation " << n << " failing gave a wrong frame without an error";
      }
    });
    std::cout << c.name << ": " << allocations << " allocations, " << failed
              << " runs ended in an error\n";
    EXPECT_GT(failed, 0) << c.name;
  }
}

}  // namespace
