// How many frames in flight a render's budget lets run under each kind of
// limit: what each limit counts (resident pages, private writable memory
// with the threads' stacks, or every mapping with the arenas' reserved
// address space), and what the message says when fewer fit than asked.
#include "host/render/memory_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;

PlanMemory Plan() {
  PlanMemory memory;
  memory.once = 100 * kMiB;
  memory.per_job = 50 * kMiB;
  memory.stack_per_thread = 8 * kMiB;
  memory.arena_per_thread = 64 * kMiB;
  memory.libraries = 256 * kMiB;
  return memory;
}

TEST(MemoryBudget, JobsFitEachLimitByWhatItCounts) {
  using Counts = MemoryLimit::Counts;
  struct Case {
    const char* name;
    std::vector<MemoryLimit> limits;
    int expected_jobs;
  };
  // 8 jobs asked, 4 threads besides them.
  const Case cases[] = {
      {"no limit", {}, 8},
      {"enough of each", {{Counts::kResident, 4096 * kMiB, "r"}, {Counts::kAddressSpace, 4096 * kMiB, "a"}}, 8},
      // 100 + 50 j <= 300
      {"resident", {{Counts::kResident, 300 * kMiB, "r"}}, 4},
      // 100 + 50 j + 8 (j + 4) <= 400
      {"data, with stacks", {{Counts::kData, 400 * kMiB, "d"}}, 4},
      // 100 + 50 j + 72 (j + 4) + 256 <= 1024
      {"address space, with arenas and libraries", {{Counts::kAddressSpace, 1024 * kMiB, "a"}}, 3},
      {"the tightest of several",
       {{Counts::kResident, 300 * kMiB, "r"}, {Counts::kAddressSpace, 1024 * kMiB, "a"}}, 3},
      {"not one job", {{Counts::kResident, 149 * kMiB, "r"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryFit fit = FitJobs(Plan(), 8, 4, c.limits);
    EXPECT_EQ(fit.jobs, c.expected_jobs);
    EXPECT_EQ(fit.problem.empty(), c.expected_jobs == 8) << fit.problem;
  }
}

TEST(MemoryBudget, TheProblemSaysWhatIsNeededAndWhichLimitStopsIt) {
  const std::vector<MemoryLimit> limits = {
      {MemoryLimit::Counts::kResident, 300 * kMiB, "the control group's memory limit (1.0 GiB with 724 MiB in use)"}};
  const MemoryFit lowered = FitJobs(Plan(), 8, 4, limits);
  EXPECT_EQ(lowered.problem,
            "the render needs 500 MiB (100 MiB for the whole render and 50 MiB for each frame in "
            "flight) at 8 jobs, more than the 300 MiB that the control group's memory limit "
            "(1.0 GiB with 724 MiB in use) leaves");
  const MemoryFit refused =
      FitJobs(Plan(), 8, 4, {{MemoryLimit::Counts::kAddressSpace, 512 * kMiB, "the limit"}});
  EXPECT_EQ(refused.jobs, 0);
  EXPECT_NE(refused.problem.find("needs 766 MiB"), std::string::npos) << refused.problem;
  EXPECT_NE(refused.problem.find("reserved address space) at 1 job, more than the 512 MiB"),
            std::string::npos)
      << refused.problem;
}

}  // namespace
}  // namespace host
