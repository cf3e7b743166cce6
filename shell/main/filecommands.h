#pragma once
// The File, Edit and Workspaces commands that the main window adds to the
// screen manager's: the portfolio manager program, printing with the stored
// orientation, icons of minimized windows, auto flip.

#include <QString>

// The message of a failed program start by its result code.
QString WinExecErrorText(int code);
