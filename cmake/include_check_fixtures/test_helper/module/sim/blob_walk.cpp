#include "module/testing/fake_host.h"
