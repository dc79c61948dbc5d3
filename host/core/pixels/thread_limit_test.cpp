// Runners under a real limit on threads: a child copy of this test program
// runs as a user of its own (so that no other process counts against the
// limit) with RLIMIT_NPROC set a few threads above what it already runs.
// A thread that cannot start must end in ThreadStartError, never in
// std::terminate, and leave no thread of the runner behind.
#include "host/core/pixels/parallel_for.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#endif

namespace host {
namespace {

#if defined(__linux__)

int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// A joined thread leaves the process's count a moment after join returns.
int SettledThreads(int expected) {
  int now = ThreadsOfThisProcess();
  for (int i = 0; i < 200 && now != expected; ++i) {
    usleep(5000);
    now = ThreadsOfThisProcess();
  }
  return now;
}

constexpr const char* kSpareVariable = "ORBULET_THREAD_LIMIT_SPARE";

// Runs in the child only (disabled otherwise): `spare` more threads may
// start, then the runners ask for more.
TEST(DISABLED_ThreadLimitChild, RunnersEndInAnError) {
  const char* spare_text = std::getenv(kSpareVariable);
  ASSERT_NE(spare_text, nullptr);
  const int spare = std::atoi(spare_text);
  // One thread started and joined first: a sanitizer's runtime starts a
  // helper thread of its own with the process's first thread (the tsan
  // run's does), and that one belongs to what runs before the pools.
  pid_t first = 0;
  std::thread([&first] { first = gettid(); }).join();
  const std::string first_task = "/proc/self/task/" + std::to_string(first);
  while (access(first_task.c_str(), F_OK) == 0) usleep(1000);
  const int before = ThreadsOfThisProcess();
  const rlimit limit{static_cast<rlim_t>(before + spare), static_cast<rlim_t>(before + spare)};
  ASSERT_EQ(setrlimit(RLIMIT_NPROC, &limit), 0);

  for (const int threads : {spare + 2, spare + 8}) {
    try {
      MakeThreadPoolParallelFor(threads);
      ADD_FAILURE() << "a pool of " << threads << " started with " << spare << " spare threads";
    } catch (const ThreadStartError& error) {
      EXPECT_NE(std::string(error.what()).find("of " + std::to_string(threads)),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(SettledThreads(before), before) << "a pool's threads outlived its failure";
  }
  // What fits still works, and its rows all run.
  const auto pool = MakeThreadPoolParallelFor(spare + 1);
  std::vector<int> rows(100, 0);
  pool->ForRows(0, 100, [&](A_long first, A_long last) {
    for (A_long y = first; y < last; ++y) ++rows[static_cast<std::size_t>(y)];
  });
  EXPECT_EQ(rows, std::vector<int>(100, 1));
}

TEST(ThreadLimitTest, RunnersBeyondTheProcessLimitFailCleanly) {
  if (geteuid() != 0) {
    // Under another user the limit counts all of that user's processes,
    // which a test cannot control.
    GTEST_SKIP() << "needs root, to run the child as a user of its own";
  }
  for (const int spare : {0, 1, 3}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A user no other process runs as.
      const uid_t uid = 61000 + static_cast<uid_t>(getpid() % 3000);
      const std::string spare_text = std::to_string(spare);
      if (setgid(uid) != 0 || setuid(uid) != 0) _exit(90);
      setenv(kSpareVariable, spare_text.c_str(), 1);
      // A sanitizer build's leak check starts a thread of its own at exit,
      // which the child's limit refuses: it would fail a child that passed.
      const char* sanitizer = getenv("ASAN_OPTIONS");
      const std::string options =
          (sanitizer != nullptr && *sanitizer != '\0' ? std::string(sanitizer) + ":" : "") +
          "detect_leaks=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
      execl("/proc/self/exe", "thread_limit_child",
            "--gtest_filter=DISABLED_ThreadLimitChild.*", "--gtest_also_run_disabled_tests",
            static_cast<char*>(nullptr));
      _exit(91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "spare " << spare << ": ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "spare " << spare;
  }
}

#endif

}  // namespace
}  // namespace host
