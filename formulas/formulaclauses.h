#pragma once
// The clause markup builders, for callers that include them by this name.

#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
