#pragma once
// The demo's simulated eSignal feed: WinRos.Ini and the four symbol tables.

#include <QString>

// False with a line on standard error when a file cannot be written.
bool WriteDemoFeed(const QString& root);
