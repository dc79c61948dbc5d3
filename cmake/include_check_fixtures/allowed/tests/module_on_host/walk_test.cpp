// The module's tests that run on the host core include both sides.
#include "module/sim/blob_sink.h"
#include "host/core/session/host.h"
