// How many cores this process may run on: every default thread count (the
// rows' runners, the frames in flight). std::thread::hardware_concurrency
// counts the machine's cores, so under taskset, a container's CPU set or a
// batch scheduler's binding a default would start a thread per machine core
// on a few cores, with a frame buffer per job and nothing gained, and ask
// oneTBB for more threads than it will run.
#pragma once

namespace host {

// The calling thread's CPU set where the system keeps one (Linux), else the
// machine's hardware threads; at least 1.
int UsableCores();

}  // namespace host
