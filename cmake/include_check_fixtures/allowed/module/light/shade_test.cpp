#include "module/effect/main_entry.h"
#include "module/sim/blob_sink.h"
#include "module/testing/fake_host.h"
