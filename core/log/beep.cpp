/*
 * Keeps one process-wide handler that SetBeepHandler swaps and Beep calls.
 */
#include "core/log/beep.h"

#include <utility>

namespace {
TBeepHandler g_beep;
}

TBeepHandler SetBeepHandler(TBeepHandler handler)
{
  return std::exchange(g_beep, std::move(handler));
}

void Beep()
{
  if (g_beep)
    g_beep();
}
