/*
 * Checks how the portfolio program is started, from the command line up to a running process. The
 * path and argument builders are tested alone, then a real launch is made against a shell script
 * placed in a temporary root, which reports what it was given. The last test links the built
 * program into such a root, starts it on an X server of its own and drives it with xdotool until
 * its process is gone. Started programs are not children the test can wait for, so each test polls
 * for a visible effect under a deadline.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "core/files/directories.h"
#include "portfolio/portfoliolauncher.h"
#include "portfolio/portfolios.h"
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
  // The handle is printed as an unsigned 64-bit number: all bits set gives 2^64 - 1, where a
  // signed conversion would give -1.
  EXPECT_EQ(PortfolioManagerArguments(0xFFFFFFFFFFFFFFFFull, 0).front(), "18446744073709551615");
}

TEST(PortfolioLauncher, StartsTheProgramDetachedOrLogsItsAbsence)
{
  TTempRoot root;
  TLogCapture log;
  // This must run before the script below is written: the fresh root has no bin/Ostrel5 yet, so
  // the launch is refused.
  EXPECT_FALSE(LaunchPortfolioManager(77, pmSetupScanner));
  EXPECT_TRUE(log.Contains("Portfolio manager not found: " + root.Path() + "bin/Ostrel5"));

  // A stand-in program that records its arguments.
  const QString out = root.FilePath("args.txt");
  // The script writes to a .tmp name and renames it, so args.txt appears only when complete and
  // the polling loop below cannot read half a line.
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

namespace {

// A private X server for the program started below: its display name, or
// empty when none could be started.
class TXServer {
public:
  TXServer()
  {
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    server_.start();
    if (!server_.waitForStarted(5000))
      return;
    QDeadlineTimer deadline(10000);
    // No event loop runs here, so waitForReadyRead is what brings the output in; a whole line is
    // awaited so that a number is not cut short.
    while (!server_.canReadLine() && !deadline.hasExpired())
      server_.waitForReadyRead(100);
    // With -displayfd 1 the server picks a free display and prints its number on standard output,
    // so "99" becomes ":99".
    const QByteArray number = server_.readLine().trimmed();
    if (!number.isEmpty())
      display_ = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~TXServer()
  {
    server_.terminate();
    server_.waitForFinished(5000);
  }
  QString Display() const { return display_; }

  // xdotool's answer on this display, trimmed; empty when it fails.
  QString Tool(const QStringList& args) const
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY is set for the xdotool process only; the test's own environment stays as it is.
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
      return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  }

private:
  QProcess server_;
  QString display_;
};

// A failed pid query converts to 0, which counts as not alive.
bool Alive(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

}  // namespace

// The program itself, started by the launcher as the Reports menu starts it:
// its set-up scanner comes up on its own and closing it ends the program.
TEST(PortfolioLauncher, SetupScanModeOfTheRealProgramShowsTheScannerAndEndsWithIt)
{
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Ostrel5");
  if (!QFileInfo(program).isExecutable())
    GTEST_SKIP() << "Ostrel5 is not built";
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "no Xvfb or xdotool";
  TTempRoot root;
  TPortfolioRec portfolio;
  portfolio.SetName(QStringLiteral("Scans"));
  portfolio.Insert();
  ASSERT_TRUE(QDir().mkpath(root.FilePath(QStringLiteral("bin"))));
  // The launcher looks under the temporary root, so the built program is linked there under the
  // expected name.
  ASSERT_TRUE(QFile::link(QFileInfo(program).canonicalFilePath(), PortfolioManagerPath()));
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty());

  // The program takes the X server from the environment it inherits.
  const QByteArray oldDisplay = qgetenv("DISPLAY"), oldPlatform = qgetenv("QT_QPA_PLATFORM");
  qputenv("DISPLAY", x.Display().toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  const bool started = LaunchPortfolioManager(1234, pmSetupScanner);
  // The environment is put back before the assertion, because a failing ASSERT leaves the test at
  // once and later tests would inherit the private display.
  qputenv("DISPLAY", oldDisplay);
  qputenv("QT_QPA_PLATFORM", oldPlatform);
  ASSERT_TRUE(started);

  QString window;
  QDeadlineTimer deadline(20000);
  while (window.isEmpty() && !deadline.hasExpired()) {
    // The title holds the name of the one portfolio inserted above. The search prints one window
    // per line and the first is taken; an empty answer means try again.
    window = x.Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Qv Setup Scanner - Portfolio - \\[Scans\\]$")})
                 .section(QLatin1Char('\n'), 0, 0);
    if (window.isEmpty())
      QThread::msleep(100);
  }
  ASSERT_FALSE(window.isEmpty()) << "no scanner window";
  const qint64 pid = x.Tool({QStringLiteral("getwindowpid"), window}).toLongLong();
  ASSERT_TRUE(Alive(pid));
  const QString shots = qEnvironmentVariable("TESS_SHOTS");
  if (!shots.isEmpty())
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("xwd -root -silent -display %1 | convert xwd:- '%2/ostrel5-scan.png'")
                                                 .arg(x.Display(), shots)});

  // Escape closes the scanner dialog; the program ends with it.
  x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
  // The key goes to the focused window, so the focus is set first, and --sync waits until it has
  // arrived.
  x.Tool({QStringLiteral("key"), QStringLiteral("Escape")});
  QDeadlineTimer ending(10000);
  while (Alive(pid) && !ending.hasExpired())
    QThread::msleep(50);
  // The outcome is noted before the kill, which only keeps a stuck program from outliving the test
  // and must not count as a proper end.
  const bool ended = !Alive(pid);
  if (!ended)
    ::kill(pid_t(pid), SIGKILL);
  EXPECT_TRUE(ended) << "the program stayed after its scanner closed";
}
