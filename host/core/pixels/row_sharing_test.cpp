// Workers with no pass of their own left help the passes still running: the
// helper really takes rows, every row runs once, and a helped pass still
// ends the way its caller expects when it fails or is cancelled.
#include "host/core/pixels/row_sharing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/core/pixels/iterate.h"
#include "host/core/pixels/test_world.h"
#include "host/core/session/call_context.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Waits are bounded, so that help that never comes fails the test instead
// of hanging it. The bound is generous: a loaded machine (sanitizers, every
// core busy, memory short) can stop a thread for seconds, and a wait that
// gives up early fails a correct exchange.
constexpr auto kPatience = 120s;

// A flag that threads sleep on instead of spinning: with more busy threads
// than cores, spinning waiters can keep the thread they wait for from
// running at all.
class Signal {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  bool IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
  }
  // False when the bound passed first.
  bool Wait() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [this] { return set_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

// A second enlisted worker that has nothing of its own and helps at once.
class Helper {
 public:
  explicit Helper(RowSharing& sharing) : thread_([this, &sharing] {
    id_ = std::this_thread::get_id();
    sharing.Help();
  }) {
    // Passes offered before any worker helps go unshared.
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (sharing.Helping() == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(1ms);
    }
  }
  ~Helper() { thread_.join(); }
  // True on the helper's thread: it took that row.
  bool Here() const { return std::this_thread::get_id() == id_; }

 private:
  std::thread::id id_;
  std::thread thread_;
};

// A frame's worth of rows. Every other thread holds its row until the
// helper has run one, so the helper is known to have shared the pass; the
// passes' results must not depend on that. Once one wait has given up the
// others do not wait: missing help then costs one bound, not one per row.
struct FakeFrame {
  explicit FakeFrame(A_long rows) : runs(static_cast<std::size_t>(rows)) {}
  void Row(A_long y, const Helper& helper) {
    ++runs[static_cast<std::size_t>(y)];
    if (helper.Here()) {
      helped.Set();
    } else if (!help_missing && !helped.Wait()) {
      help_missing = true;
    }
  }
  std::vector<std::atomic<int>> runs;
  Signal helped;
  std::atomic<bool> help_missing{false};
};

struct Wrapped {
  const char* name;
  int threads;
};
constexpr Wrapped kWrapped[] = {{"serial rows", 1}, {"a pool of three", 3}};

TEST(RowSharing, AnIdleWorkerTakesRowsAndEveryRowRunsOnce) {
  for (const Wrapped& wrapped : kWrapped) {
    SCOPED_TRACE(wrapped.name);
    RowSharing sharing(MakeParallelFor(wrapped.threads));
    EXPECT_EQ(sharing.runner()->Threads(), wrapped.threads);
    sharing.Enlist();  // this thread, which renders
    sharing.Enlist();  // the helper
    Helper helper(sharing);
    for (const A_long rows : {1, 300}) {
      FakeFrame frame(rows);
      if (rows == 1) frame.helped.Set();  // one row leaves nothing to share
      sharing.runner()->ForRows(0, rows, [&](A_long first, A_long last) {
        for (A_long y = first; y < last; ++y) frame.Row(y, helper);
      });
      EXPECT_TRUE(frame.helped.IsSet());
      EXPECT_FALSE(frame.help_missing);
      for (A_long y = 0; y < rows; ++y) {
        ASSERT_EQ(frame.runs[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
      }
    }
    // The helper stays until this, the last worker, has no pass left.
    sharing.Help();
  }
}

TEST(RowSharing, AFailureOnTheHelpersRowReachesThePassesCaller) {
  RowSharing sharing(MakeParallelFor(1));
  sharing.Enlist();
  sharing.Enlist();
  Helper helper(sharing);
  FakeFrame frame(200);
  const auto fail_on_helper = [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) {
      frame.Row(y, helper);
      if (helper.Here()) throw std::runtime_error("row " + std::to_string(y));
    }
  };
  EXPECT_THROW(sharing.runner()->ForRows(0, 200, fail_on_helper), std::runtime_error);
  EXPECT_FALSE(frame.help_missing);
  for (A_long y = 0; y < 200; ++y) {
    ASSERT_LE(frame.runs[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
  }
  // Still shared afterwards.
  FakeFrame next(50);
  sharing.runner()->ForRows(0, 50, [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) next.Row(y, helper);
  });
  EXPECT_TRUE(next.helped.IsSet());
  sharing.Help();
}

// A caller whose own rows are all taken, while a helper is still in one of
// its bands (say, stopped by the system), takes bands of the other passes
// meanwhile instead of waiting.
TEST(RowSharing, ACallerWaitingForAHelperTakesBandsOfOtherPasses) {
  RowSharing sharing(MakeParallelFor(1));
  sharing.Enlist();  // this thread, A
  sharing.Enlist();  // B
  sharing.Enlist();  // the helper
  Helper helper(sharing);
  const std::thread::id a = std::this_thread::get_id();
  Signal helper_in_a, a_in_b, release;
  std::atomic<bool> timed_out{false};
  const auto wait = [&](const Signal& signal) {
    if (!signal.Wait()) timed_out = true;
  };
  FakeFrame pass_a(16), pass_b(64);
  std::thread b([&] {
    wait(helper_in_a);
    sharing.runner()->ForRows(0, 64, [&](A_long first, A_long last) {
      for (A_long y = first; y < last; ++y) {
        ++pass_b.runs[static_cast<std::size_t>(y)];
        if (std::this_thread::get_id() == a) {
          a_in_b.Set();
          release.Set();
        } else {
          wait(a_in_b);
        }
      }
    });
    sharing.Help();
  });
  sharing.runner()->ForRows(0, 16, [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) {
      ++pass_a.runs[static_cast<std::size_t>(y)];
      if (helper.Here()) {
        helper_in_a.Set();
        wait(release);
      } else {
        wait(helper_in_a);
      }
    }
  });
  sharing.Help();
  b.join();
  EXPECT_FALSE(timed_out);
  EXPECT_TRUE(a_in_b.IsSet()) << "the caller waited for the helper instead of taking other bands";
  for (const FakeFrame* frame : {&pass_a, &pass_b}) {
    for (const std::atomic<int>& runs : frame->runs) ASSERT_EQ(runs.load(), 1);
  }
}

TEST(RowSharing, HelpEndsWhenTheOtherWorkersWithdrewOrHelp) {
  RowSharing sharing(MakeParallelFor(1));
  sharing.Enlist();
  sharing.Enlist();
  sharing.Withdraw();  // its thread never started
  sharing.Help();      // returns: nobody else renders
  // The runner outlives the sharing, its passes then run by their callers.
  const std::shared_ptr<const ParallelFor> runner = sharing.runner();
  std::vector<int> runs(40);
  runner->ForRows(0, 40, [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) ++runs[static_cast<std::size_t>(y)];
  });
  EXPECT_EQ(runs, std::vector<int>(40, 1));
}

// The pixel iteration over a helped pass: its progress cancel and the first
// failing row's error come back as they do without help, and no row past
// the point where the pass ended is started.
struct IterationProbe {
  CallContext context;
  const Helper* helper = nullptr;
  FakeFrame* frame = nullptr;
  int progress_calls = 0;
  int cancel_on_call = 0;  // 0: never
  A_long failing_row = -1;
};

PF_Err CancelOnCall(PF_ProgPtr effect_ref, A_long, A_long) {
  auto& probe = *reinterpret_cast<IterationProbe*>(effect_ref);
  return ++probe.progress_calls == probe.cancel_on_call ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err CountRuns(void* refcon, A_long x, A_long y, PF_Pixel8* in, PF_Pixel8* out) {
  auto& probe = *static_cast<IterationProbe*>(refcon);
  out->alpha = static_cast<A_u_char>(in->alpha + 1);  // a second run would show as 2
  if (x == 0) probe.frame->Row(y, *probe.helper);
  return y == probe.failing_row ? PF_Err{1001} : PF_Err_NONE;
}

TEST(RowSharing, AHelpedIterationEndsOnCancelAndOnItsFirstFailingRow) {
  constexpr A_long kRows = 2000;  // in chunks of 63 rows
  const struct {
    const char* what;
    int cancel_on_call;
    A_long failing_row;
    PF_Err result;
    A_long rows_run;  // every row above this ran, none from it down
  } cases[] = {
      {"cancelled at the second progress report", 2, -1, PF_Interrupt_CANCEL, 126},
      {"a row of the first chunk fails", 0, 40, 1001, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RowSharing sharing(MakeParallelFor(1));
    sharing.Enlist();
    sharing.Enlist();
    Helper helper(sharing);
    FakeFrame frame(kRows);
    IterationProbe probe;
    probe.context.parallel = sharing.runner().get();
    probe.helper = &helper;
    probe.frame = &frame;
    probe.cancel_on_call = c.cancel_on_call;
    probe.failing_row = c.failing_row;
    PF_InData in_data{};
    in_data.effect_ref = EffectRefOf(probe.context);
    in_data.inter.progress = &CancelOnCall;
    testing::TestWorld<PF_Pixel8> dst(3, kRows);
    EXPECT_EQ(Iterate8(&in_data, 0, kRows, nullptr, nullptr, &probe, &CountRuns, dst.world()),
              c.result);
    sharing.Help();
    EXPECT_TRUE(frame.helped.IsSet());
    EXPECT_FALSE(frame.help_missing);
    for (A_long y = 0; y < kRows; ++y) {
      const bool ran = y < c.rows_run && (c.failing_row < 0 || y < c.failing_row);
      if (ran) {
        ASSERT_EQ(dst.at(2, y).alpha, 1) << "row " << y;
      }
      if (y >= c.rows_run) {
        ASSERT_EQ(dst.at(2, y).alpha, 0) << "row " << y;
      }
      ASSERT_LE(dst.at(2, y).alpha, 1) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace host
