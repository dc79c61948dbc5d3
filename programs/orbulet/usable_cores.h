// How many cores this process may run on: the default number of frames in
// flight. std::thread::hardware_concurrency counts the machine's cores, so
// under taskset, a container's CPU set or a batch scheduler's binding a
// default render would start a job per machine core on a few cores, with a
// frame buffer per job and nothing gained.
#pragma once

namespace cli {

// The calling thread's CPU set where the system keeps one (Linux), else the
// machine's hardware threads; at least 1.
int UsableCores();

}  // namespace cli
