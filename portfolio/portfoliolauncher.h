#pragma once
// Starting the portfolio manager program from the installation's bin folder.

#include <QString>
#include <QStringList>
#include <cstdint>

// Modes of the portfolio manager: its window, the set-up scanner, the alert scanner.
enum TPortfolioManagerMode : int {
  pmPortfolioWindow = 0,
  pmSetupScanner = 1,
  pmAlertScanner = 2,
};

// GetBinDir() + "Ostrel5".
QString PortfolioManagerPath();
// The caller's window handle as an unsigned decimal number, then "SCAN" or
// "ALERTSCAN" for the scanner modes.
QStringList PortfolioManagerArguments(uint64_t windowHandle, int mode);
// Starts the program detached (no shell); false, with a log line, when it could
// not be started.
bool LaunchPortfolioManager(uint64_t windowHandle, int mode);

// Start results as the simple program start gives them: 32 and above started,
// 2 the program file is missing, 0 it is there but could not be run.
constexpr int kProgramStarted = 33;
constexpr int kProgramFileNotFound = 2;
constexpr int kProgramNotRunnable = 0;
// Starts the program with exactly these arguments (none for the trade scanner);
// a failure is also logged.
int StartPortfolioManagerProgram(const QStringList& arguments);
