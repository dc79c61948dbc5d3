// How many cores this process may run on, for the filter's row runner: a
// host under taskset, in a container or in a batch task gets a few of the
// machine's cores, and a pool of one thread per machine core only
// oversubscribes them.
#pragma once

namespace orbulet_frei0r {

// The calling thread's CPU set, at least 1.
int UsableCores();

}  // namespace orbulet_frei0r
