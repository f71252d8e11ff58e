// Where the cost table lives: its kinds, units and values are declared in ds_access.h, through
// which the services charge them.
#pragma once

#include "ds_access.h"
