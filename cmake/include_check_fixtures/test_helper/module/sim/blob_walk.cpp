#include "testing/fake_host.h"
