#pragma once
// The sets an installation ships with: a "default" set of every kind and the
// six "End Of Wave" groups of the TCR, TD and CD kinds (copies of the
// defaults). Ratio kinds hold the Fibonacci ratios, count kinds the Fibonacci
// numbers 3 to 144.

#include <QString>

#include "timing/sets/ratiosets.h"

// The default table of a kind.
TSetTable ShippedSetTable(int kind);
// Writes every shipped set into the folder (the sets folder by default),
// leaving sets that exist alone. False when one could not be written.
bool WriteShippedSets(const QString& folder = QString());
