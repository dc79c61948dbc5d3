#include "module/effect/main_entry.h"
#include "host/core/session/host.h"
