#include "host/main_entry.h"
#include "common/effect_call.h"
