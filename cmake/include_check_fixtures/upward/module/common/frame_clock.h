#pragma once

#include "sim/sine_table.h"
