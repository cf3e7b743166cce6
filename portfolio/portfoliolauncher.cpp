/*
 * Starts a separate program from the bin folder, detached from this one, and turns the outcome
 * into a number, which LaunchPortfolioManager reduces to true or false by comparing it with 32.
 */
#include "portfolio/portfoliolauncher.h"

#include <QFileInfo>
#include <QProcess>

#include "core/files/directories.h"
#include "core/log/log.h"

QString PortfolioManagerPath()
{
  return GetBinDir() + QStringLiteral("Ostrel5");
}

QStringList PortfolioManagerArguments(uint64_t windowHandle, int mode)
{
  QStringList args{QString::number(windowHandle)};
  // A mode other than the two scanners adds no word: handle 4660 with mode 0 gives just "4660".
  if (mode == pmSetupScanner)
    args << QStringLiteral("SCAN");
  else if (mode == pmAlertScanner)
    args << QStringLiteral("ALERTSCAN");
  return args;
}

bool LaunchPortfolioManager(uint64_t windowHandle, int mode)
{
  return StartPortfolioManagerProgram(PortfolioManagerArguments(windowHandle, mode)) >= 32;
}

int StartPortfolioManagerProgram(const QStringList& arguments)
{
  const QString program = PortfolioManagerPath();
  // Tested first because a failed start alone would not tell a missing file (2) from one that
  // cannot be run (0).
  if (!QFileInfo(program).isFile()) {
    LogError("Portfolio manager not found: " + program);
    return kProgramFileNotFound;
  }
  if (!QProcess::startDetached(program, arguments)) {
    LogError("Unable to start the portfolio manager " + program);
    return kProgramNotRunnable;
  }
  return kProgramStarted;
}
