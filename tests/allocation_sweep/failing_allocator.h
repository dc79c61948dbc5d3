// The program's operator new with a switch: once armed, the n-th allocation
// (counted over every thread, the module's included, since the module binds
// to this program's operator new) fails with std::bad_alloc, or returns null
// for the nothrow forms. Only for the allocation-failure sweep, which is a
// program of its own: the replacement is global.
#pragma once

#include <cstdint>

namespace sweep {

// From the next allocation on, the `fail_at`-th (1-based) fails; 0: none.
void Arm(std::int64_t fail_at);
// Stops failing; returns how many allocations were made while armed.
std::int64_t Disarm();

}  // namespace sweep
