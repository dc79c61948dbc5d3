// A program includes its own folders from the root.
#include "programs/tool/common/point.h"
#include "programs/tool/testing/tool_testing.h"
