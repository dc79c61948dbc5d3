#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/row_sharing.h"
#include "host/testing/optional_runners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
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

std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {
      {"Serial", [] { return MakeParallelFor(1); }, 1},
      {"DefaultAllCores", [] { return MakeDefaultParallelFor(); }, 0},
      {"Pool2", [] { return MakeThreadPoolParallelFor(2); }, 2},
      {"PoolAllCores", [] { return MakeThreadPoolParallelFor(0); }, 0},
      {"SharedSerial", [] { return std::make_unique<SharedRowsOf>(1); }, 1},
      {"SharedPool2", [] { return std::make_unique<SharedRowsOf>(2); }, 2},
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

INSTANTIATE_TEST_SUITE_P(Implementations, ParallelForTest,
                         ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace host
