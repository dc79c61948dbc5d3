#include "host/core/pixels/usable_cores.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace host {
namespace {

TEST(UsableCoresTest, CountsTheMachineWhenNothingNarrowsIt) {
  const int cores = UsableCores();
  EXPECT_GE(cores, 1);
  const auto hardware = static_cast<int>(std::thread::hardware_concurrency());
  if (hardware > 0) {
    EXPECT_LE(cores, hardware);
  }
}

#if defined(__linux__)
// A thread bound to one CPU, as taskset binds a process, may use one core
// whatever the machine has.
TEST(UsableCoresTest, FollowsTheCpuSet) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  int seen = 0;
  std::thread bound([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) seen = UsableCores();
  });
  bound.join();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&all));  // the test's own thread is unchanged
}
#endif

}  // namespace
}  // namespace host
