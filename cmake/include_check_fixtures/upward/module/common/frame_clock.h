#pragma once

#include "module/sim/sine_table.h"
