#pragma once
// The system beep, for logic that refuses a command. Windows install the
// sound (InstallWindowBeep); without an installed sound a beep does nothing,
// so models beep in tests and headless runs without a window system.

#include <functional>

using TBeepHandler = std::function<void()>;

// Returns the previous handler; an empty handler silences the beep.
TBeepHandler SetBeepHandler(TBeepHandler handler);
void Beep();
