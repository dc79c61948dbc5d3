#include "host/scene/scene.h"
