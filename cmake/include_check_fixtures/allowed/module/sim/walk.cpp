#include "common/point.h"
#include "light/lighting_model.h"
#include "sim/blob_sink.h"
