/*
 * Makes QApplication's beep the handler behind the program's beep.
 */
#include "core/widgets/windowbeep.h"

#include <QApplication>

#include "core/log/beep.h"

void InstallWindowBeep()
{
  SetBeepHandler([] { QApplication::beep(); });
}
