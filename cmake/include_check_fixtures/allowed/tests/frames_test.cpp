#include "host/main_entry.h"
#include "standalone/core/host/host.h"
