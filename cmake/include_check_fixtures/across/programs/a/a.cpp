#include "programs/b/b.h"
