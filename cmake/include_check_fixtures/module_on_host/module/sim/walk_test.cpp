// Even a test of the module may not reach the host side from module/.
#include "host/core/session/session.h"
