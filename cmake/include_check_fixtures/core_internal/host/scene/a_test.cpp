#include "host/core/session/internal/buffer_pool.h"
