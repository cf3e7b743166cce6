#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "core/files/directories.h"
#include "portfolio/portfoliolauncher.h"
#include "support/testsupport.h"

TEST(PortfolioLauncher, CommandLineUsesTheBinFolder)
{
  TTempRoot root;
  EXPECT_EQ(PortfolioManagerPath(), root.Path() + "bin/Ostrel5");
  struct Case { int mode; QStringList args; };
  const Case cases[] = {
      {pmPortfolioWindow, {"1234"}},
      {pmSetupScanner, {"1234", "SCAN"}},
      {pmAlertScanner, {"1234", "ALERTSCAN"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PortfolioManagerArguments(1234, c.mode), c.args) << c.mode;
  EXPECT_EQ(PortfolioManagerArguments(0xFFFFFFFFFFFFFFFFull, 0).front(), "18446744073709551615");
}

TEST(PortfolioLauncher, StartsTheProgramDetachedOrLogsItsAbsence)
{
  TTempRoot root;
  TLogCapture log;
  EXPECT_FALSE(LaunchPortfolioManager(77, pmSetupScanner));
  EXPECT_TRUE(log.Contains("Portfolio manager not found: " + root.Path() + "bin/Ostrel5"));

  // A stand-in program that records its arguments.
  const QString out = root.FilePath("args.txt");
  root.WriteFile("bin/Ostrel5", ("#!/bin/sh\necho \"$@\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n")
                                    .toUtf8());
  QFile::setPermissions(root.FilePath("bin/Ostrel5"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(LaunchPortfolioManager(77, pmAlertScanner));
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(out) && !deadline.hasExpired())
    QThread::msleep(20);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "77 ALERTSCAN");
}
