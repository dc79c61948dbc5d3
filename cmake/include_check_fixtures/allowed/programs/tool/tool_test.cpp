// A program's own folders come first: its testing/ and common/ are not
// the module's.
#include "common/point.h"
#include "testing/tool_testing.h"
