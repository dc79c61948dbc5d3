// The host core's own sources use its internal headers.
#include "host/core/session/internal/pixel_values.h"
