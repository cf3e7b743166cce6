#include <gtest/gtest.h>

#include "core/log/beep.h"
#include "core/widgets/windowbeep.h"

namespace {

TEST(Beep, GoesToTheInstalledHandlerOnly)
{
  const TBeepHandler saved = SetBeepHandler(nullptr);
  Beep();  // nothing installed: silent
  int beeps = 0;
  SetBeepHandler([&beeps] { ++beeps; });
  Beep();
  Beep();
  EXPECT_EQ(beeps, 2);
  // A window installs the system's sound in place of the counter.
  InstallWindowBeep();
  Beep();
  EXPECT_EQ(beeps, 2);
  const TBeepHandler window = SetBeepHandler(saved);
  EXPECT_TRUE(bool(window));
}

}  // namespace
