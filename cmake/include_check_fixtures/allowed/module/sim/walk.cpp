#include "module/common/point.h"
#include "module/light/lighting_model.h"
#include "module/sim/blob_sink.h"
