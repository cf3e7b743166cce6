#pragma once
// Kept where other code still looks for it.
#include "analysis/calc/calcatr.h"
