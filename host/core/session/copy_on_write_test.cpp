// Copy-on-write worlds (the input layer a call gets is a view of the
// session's pages, not a copy) and the copying the host falls back to where
// the system gives it no memory file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "host/core/session/call_context.h"
#include "host/core/session/host_call.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/session.h"
#include "host/core/pixels/sampling_cache.h"
#include "host/core/pixels/sampling_suites.h"

namespace host {
namespace {

// Wide enough that a row spans more than one page of memory, so that writes
// to different rows land on different pages.
constexpr A_long kWidth = 1100;
constexpr A_long kHeight = 40;

OwnedWorld Pattern() {
  OwnedWorld world = OwnedWorld::Make(kWidth, kHeight, Depth::k8);
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      world.Pixel8(x, y) = {255, static_cast<A_u_char>(x * 7), static_cast<A_u_char>(y * 5),
                            static_cast<A_u_char>(x + y)};
    }
  }
  return world;
}

bool Same(const PF_Pixel8& a, const PF_Pixel8& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SamePixels(const OwnedWorld& a, const OwnedWorld& b) {
  for (A_long y = 0; y < a.height(); ++y) {
    for (A_long x = 0; x < a.width(); ++x) {
      if (!Same(a.Pixel8(x, y), b.Pixel8(x, y))) return false;
    }
  }
  return a.width() == b.width() && a.height() == b.height();
}

// Lowers the process's descriptor limit to the descriptors open now, so
// that the next memory file fails to open as in a process at its limit.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowest_free = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest_free);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(CopyOnWriteWorldTest, ClonesShareUnwrittenPagesAndKeepTheirWrites) {
  const OwnedWorld original = Pattern();
  const OwnedWorld shared = OwnedWorld::CopyOnWrite(original.Clone());
  OwnedWorld written = shared.Clone();
  const OwnedWorld untouched = shared.Clone();
  if (!untouched.SameBytesKnown(shared)) {
    GTEST_SKIP() << "the system gives no memory files or does not tell written pages";
  }
  EXPECT_TRUE(SamePixels(shared, original));
  EXPECT_EQ(untouched.SameBytesKnown(shared), true);

  const PF_Pixel8 mark{1, 2, 3, 4};
  written.Pixel8(900, 30) = mark;
  EXPECT_TRUE(SamePixels(shared, original)) << "a clone's write reached the world";
  EXPECT_TRUE(SamePixels(untouched, original)) << "a clone's write reached another clone";
  EXPECT_EQ(written.SameBytesKnown(shared), false);
  EXPECT_EQ(shared.SameBytesKnown(written), false);

  // A clone of a clone carries what that one wrote, and only that.
  const OwnedWorld second = written.Clone();
  EXPECT_TRUE(Same(second.Pixel8(900, 30), mark));
  EXPECT_TRUE(Same(second.Pixel8(899, 30), original.Pixel8(899, 30)));
  EXPECT_TRUE(Same(second.Pixel8(5, 2), original.Pixel8(5, 2)));

  // The same bytes written back: the pixels are the world's again.
  written.Pixel8(900, 30) = original.Pixel8(900, 30);
  EXPECT_EQ(written.SameBytesKnown(shared), true);

  // Pages given back to the file read the same when mapped again.
  shared.ForgetReadPages();
  EXPECT_TRUE(SamePixels(shared, original));
}

TEST(CopyOnWriteWorldTest, WithoutMemoryFilesTheWorldIsCopied) {
  const OwnedWorld original = Pattern();
  std::optional<OwnedWorld> world;
  {
    const NoFreeDescriptors limit;
    world = OwnedWorld::CopyOnWrite(original.Clone());
  }
  OwnedWorld clone = world->Clone();
  EXPECT_FALSE(clone.SameBytesKnown(*world).has_value()) << "a memory file was made";
  clone.Pixel8(3, 3) = {9, 9, 9, 9};
  EXPECT_TRUE(SamePixels(*world, original));
}

// A world written row by row (a decoder's way) is the same world whether
// its rows went into a memory file, band after band, or, with no memory
// file to be had, into an ordinary world; only the first is copy-on-write.
TEST(CopyOnWriteWorldTest, RowsWrittenInOrderMakeTheWorld) {
  constexpr A_long kTall = 150;  // rows of several of the writer's bands
  OwnedWorld expected = OwnedWorld::Make(kWidth, kTall, Depth::k8);
  for (A_long y = 0; y < kTall; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      expected.Pixel8(x, y) = {static_cast<A_u_char>(y), static_cast<A_u_char>(x * 7),
                               static_cast<A_u_char>(y * 5), static_cast<A_u_char>(x + y)};
    }
  }
  for (const bool memory_files : {false, true}) {
    SCOPED_TRACE(memory_files ? "memory files" : "no free descriptors");
    std::optional<OwnedWorld> world;
    {
      std::optional<NoFreeDescriptors> limit;
      if (!memory_files) limit.emplace();
      CopyOnWriteRows rows(kWidth, kTall, Depth::k8);
      for (A_long y = 0; y < kTall; ++y) {
        std::memcpy(rows.Row(y), &expected.Pixel8(0, y), static_cast<std::size_t>(rows.rowbytes()));
      }
      world = rows.Finish();
    }
    EXPECT_TRUE(SamePixels(*world, expected));
    const OwnedWorld clone = world->Clone();
    const bool known = clone.SameBytesKnown(*world).has_value();
    if (memory_files && !known) {
      GTEST_SKIP() << "the system gives no memory files or does not tell written pages";
    }
    EXPECT_EQ(known, memory_files);
    EXPECT_TRUE(SamePixels(clone, expected));
  }
}

PF_Err NoModule(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return PF_Err_NONE;
}

// An area sample around (x, y) of `world`, through the call's sampler.
PF_Pixel8 AreaSample(PF_ProgPtr effect_ref, PF_EffectWorld* world, A_long x, A_long y) {
  PF_SampPB params{};
  params.src = world;
  params.x_radius = params.y_radius = 6 << 16;
  PF_Pixel8 out{};
  EXPECT_EQ(Sampling8SuiteTable().area_sample(effect_ref, x << 16, y << 16, &params, &out),
            PF_Err_NONE);
  return out;
}

// The same sample from a table built afresh of `world`'s pixels.
PF_Pixel8 FreshAreaSample(const OwnedWorld& world, A_long x, A_long y) {
  OwnedWorld copy = world.Clone();
  SamplingCache own;
  CallContext context;
  context.sampling = &own;
  return AreaSample(EffectRefOf(context), copy.world(), x, y);
}

// The guarantee the copy-on-write layer must keep: what a module writes into
// the input it is handed reaches neither a later call nor the table another
// call borrows, and its own area samples see what it wrote; with memory
// files and with the copies the host falls back to.
TEST(CopyOnWriteLayerTest, AModuleWritingIntoItsInputChangesNoLaterCall) {
  for (const bool files : {true, false}) {
    SCOPED_TRACE(files ? "memory files" : "no free descriptors");
    Session session(NoModule);
    {
      std::optional<NoFreeDescriptors> limit;
      if (!files) limit.emplace();
      session.SetInputLayer(Pattern());
    }
    const OwnedWorld original = Pattern();
    const PF_Pixel8 expected = FreshAreaSample(original, 300, 20);
    for (int round = 0; round < 2; ++round) {  // the second borrows a built table
      SCOPED_TRACE(round);
      {
        HostCall writer(session, 0);
        if (files && !writer.input().SameBytesKnown(session.input_layer())) {
          GTEST_SKIP() << "the system gives no memory files or does not tell written pages";
        }
        EXPECT_EQ(writer.input().SameBytesKnown(session.input_layer()).has_value(), files);
        writer.input().Pixel8(300, 20) = {255, 255, 255, 255};
        const PF_Pixel8 seen = AreaSample(writer.in_data().effect_ref,
                                          writer.input().world(), 300, 20);
        EXPECT_TRUE(Same(seen, FreshAreaSample(writer.input(), 300, 20)));
        EXPECT_FALSE(Same(seen, expected)) << "the written pixel lies inside the box";
      }
      HostCall reader(session, 0);
      EXPECT_TRUE(SamePixels(reader.input(), original));
      EXPECT_TRUE(Same(AreaSample(reader.in_data().effect_ref, reader.input().world(), 300, 20),
                       expected));
    }
  }
}

}  // namespace
}  // namespace host
