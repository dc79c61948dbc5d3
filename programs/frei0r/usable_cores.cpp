/*
 * Counts the CPUs in the thread's affinity mask, or hardware threads if that query fails;
 * hardware_concurrency may return 0.
 */
#include "programs/frei0r/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace orbulet_frei0r {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace orbulet_frei0r
