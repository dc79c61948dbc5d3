#include "host/main_entry.h"
#include "sim/blob_sink.h"
#include "testing/fake_host.h"
