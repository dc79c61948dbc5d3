#include "module/effect/main_entry.h"
#include "module/common/effect_call.h"
