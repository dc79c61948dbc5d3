// The frei0r plug-in interface as this filter compiles against it.
//
// frei0r.h declares the entry points without an extern "C" guard, and the
// project builds with symbols hidden by default: the hosts look the entry
// points up by their C names, so both are supplied here, around the header
// and nowhere else.
#pragma once

#pragma GCC visibility push(default)
extern "C" {
#include <frei0r.h>
}
#pragma GCC visibility pop
