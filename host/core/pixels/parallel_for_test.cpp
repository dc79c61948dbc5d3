#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/row_sharing.h"
#include "host/core/pixels/lent_threads.h"
#include "host/testing/optional_runners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace host {
namespace {

struct Implementation {
  std::string name;
  std::function<std::unique_ptr<ParallelFor>()> make;
  int threads;  // expected Threads(); 0 = every core this process may use
};

// The runner of a RowSharing, here with no helpers; it may outlive the
// sharing.
class SharedRowsOf final : public ParallelFor {
 public:
  explicit SharedRowsOf(int threads) : runner_(RowSharing(MakeParallelFor(threads)).runner()) {}
  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    runner_->ForRows(begin, end, body);
  }
  int Threads() const override { return runner_->Threads(); }

 private:
  std::shared_ptr<const ParallelFor> runner_;
};

// Lent threads with their lenders: `lenders` threads serve until the
// runner goes.
class LentForTest final : public ParallelFor {
 public:
  explicit LentForTest(int lenders) : lent_(lenders) {
    for (int i = 0; i < lenders; ++i) lenders_.emplace_back([this] { lent_.Serve(); });
  }
  ~LentForTest() override {
    lent_.Dismiss();
    for (std::thread& lender : lenders_) lender.join();
  }
  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    lent_.ForRows(begin, end, body);
  }
  int Threads() const override { return lent_.Threads(); }

 private:
  LentThreads lent_;
  std::vector<std::thread> lenders_;
};

std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {
      {"Serial", [] { return MakeParallelFor(1); }, 1},
      {"DefaultAllCores", [] { return MakeDefaultParallelFor(); }, 0},
      {"Pool2", [] { return MakeThreadPoolParallelFor(2); }, 2},
      {"PoolAllCores", [] { return MakeThreadPoolParallelFor(0); }, 0},
      {"SharedSerial", [] { return std::make_unique<SharedRowsOf>(1); }, 1},
      {"SharedPool2", [] { return std::make_unique<SharedRowsOf>(2); }, 2},
      {"Lent3", [] { return std::make_unique<LentForTest>(3); }, 4},
  };
  for (const auto& runner : testing::OptionalRunners()) {
    all.push_back({runner.name + "2", [make = runner.make] { return make(2); }, 2});
    all.push_back({runner.name + "AllCores", [make = runner.make] { return make(0); }, 0});
  }
  return all;
}

class ParallelForTest : public ::testing::TestWithParam<Implementation> {};

// Every row of [begin, end) is handed out exactly once, in valid sub-ranges.
void ExpectEachRowOnce(const ParallelFor& parallel, A_long begin, A_long end) {
  std::vector<std::atomic<int>> visits(static_cast<std::size_t>(end - begin));
  std::atomic<bool> bad_range{false};
  parallel.ForRows(begin, end, [&](A_long first, A_long last) {
    if (first < begin || last > end || first >= last) bad_range = true;
    for (A_long y = first; y < last && !bad_range; ++y) ++visits[y - begin];
  });
  EXPECT_FALSE(bad_range);
  for (std::size_t i = 0; i < visits.size(); ++i) {
    ASSERT_EQ(visits[i].load(), 1) << "row " << begin + A_long(i);
  }
}

TEST_P(ParallelForTest, CoversEveryRowOnce) {
  const auto parallel = GetParam().make();
  EXPECT_EQ(parallel->Threads(), ResolveThreadCount(GetParam().threads));
  for (auto [begin, end] : {std::pair{0, 1}, {0, 7}, {-5, 1000}, {3, 3}}) {
    ExpectEachRowOnce(*parallel, begin, end);
  }
  bool called = false;
  parallel->ForRows(5, 2, [&](A_long, A_long) { called = true; });
  EXPECT_FALSE(called) << "an empty range runs nothing";
}

TEST_P(ParallelForTest, SharedByConcurrentCallers) {
  const auto parallel = GetParam().make();
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&parallel, i] {
      for (int round = 0; round < 20; ++round) {
        ExpectEachRowOnce(*parallel, i, 300 + 17 * i);
      }
    });
  }
  for (auto& caller : callers) caller.join();
}

TEST_P(ParallelForTest, RethrowsTheBodysException) {
  const auto parallel = GetParam().make();
  EXPECT_THROW(parallel->ForRows(0, 500,
                                 [](A_long first, A_long last) {
                                   if (first <= 250 && 250 < last) {
                                     throw std::runtime_error("row 250");
                                   }
                                 }),
               std::runtime_error);
  ExpectEachRowOnce(*parallel, 0, 100);  // still usable afterwards
}

// The lenders run rows while lent, and go back to their own work once
// dismissed; a pass after that, or a lender coming late, runs nothing on a
// lender.
TEST(LentThreadsTest, LendersRunRowsUntilDismissed) {
  LentThreads lent(2);
  std::mutex mutex;
  std::set<std::thread::id> lender_ids;
  std::vector<std::thread> lenders;
  for (int i = 0; i < 2; ++i) {
    lenders.emplace_back([&] {
      {
        std::lock_guard lock(mutex);
        lender_ids.insert(std::this_thread::get_id());
      }
      lent.Serve();
    });
  }
  // The caller's first block waits (a bounded while) until a lender has run
  // one, so the pass cannot end on the caller alone while the lenders serve.
  std::atomic<int> on_lenders{0};
  bool waited = false;  // the caller's own
  const auto body = [&](A_long, A_long) {
    bool lender;
    {
      std::lock_guard lock(mutex);
      lender = lender_ids.count(std::this_thread::get_id()) != 0;
    }
    if (lender) {
      ++on_lenders;
      return;
    }
    if (std::exchange(waited, true)) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (on_lenders.load() == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::yield();
    }
  };
  lent.ForRows(0, 64, body);
  EXPECT_GT(on_lenders.load(), 0) << "no row ran on a lent thread";
  lent.Dismiss();
  for (std::thread& lender : lenders) lender.join();  // Serve returned
  on_lenders = 0;
  lent.ForRows(0, 64, [&](A_long first, A_long last) {
    const std::lock_guard lock(mutex);
    on_lenders += lender_ids.count(std::this_thread::get_id()) != 0 ? last - first : 0;
  });
  EXPECT_EQ(on_lenders.load(), 0);
  lent.Serve();  // a late lender returns at once
  ExpectEachRowOnce(lent, 0, 300);
}

INSTANTIATE_TEST_SUITE_P(Implementations, ParallelForTest,
                         ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace host
