#pragma once
// The demo installation that tools/demo builds, started as the program starts
// it: the main window with its start-up tool windows, shown offscreen, with the
// demo workspace open. Message boxes are answered "No" and collected.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>

#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "shell/main/mainform.h"
#include "shell/main/qv4program.h"
#include "shell/screen/screenmanager.h"
#include "support/testsupport.h"

class TDemoFixture {
public:
  ~TDemoFixture()
  {
    if (windows) {
      for (TChartChildWindow* c : windows->Main->ScreenManager()->ChartWindows())
        c->SetModified(false);
      EndQv4(std::move(windows));
    }
    Settle();
    if (responderSet)
      SetMessageBoxResponder(previous);
    SetUndoDir(QString());
  }

  // Writes the demo into the root; false (with the reason) when the tools are missing.
  bool MakeDemo(QString& why)
  {
#ifndef TESS_PRICEGEN
    why = QStringLiteral("no price generator");
    return false;
#else
    const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
    if (!QFileInfo::exists(mkdemo)) {
      why = QStringLiteral("mkdemo is not built");
      return false;
    }
    return QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}) == 0;
#endif
  }

  // Starts the program over the demo and lets the deferred start open the workspace.
  TTessalineMainForm& Start()
  {
    SetUndoDir(root.FilePath("undo/"));
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages << r.text;
      return r.text == yesTo ? mrYes : mrNo;
    });
    responderSet = true;
    windows = StartQv4({QStringLiteral("Qv4")});
    windows->Main->show();
    Settle();
    return *windows->Main;
  }

  static void Settle()
  {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

#ifdef TESS_FEEDSIM
  // Copies the simulated feeds' program where the demo's settings look for it.
  bool InstallFeedSimulator()
  {
    QDir().mkpath(root.FilePath("bin"));
    const QString target = root.FilePath("bin/feedsim");
    if (!QFile::copy(QStringLiteral(TESS_FEEDSIM), target))
      return false;
    return QFile::setPermissions(target, QFile::permissions(QStringLiteral(TESS_FEEDSIM)));
  }
#endif

  // A local socket name of this test run alone.
  static QString PrivateSocketName(const QString& stem)
  {
    static int serial = 0;
    return QStringLiteral("tess-%1-%2-%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(++serial);
  }

  // The eSignal simulator on a private socket, ended after two minutes.
  static void UseESignalSimulator(const QString& stem)
  {
    WriteIniString(QvIniName(), "Simulator", "Socket", PrivateSocketName(stem));
    WriteIniString(QvIniName(), "Simulator", "Arguments", "--time-limit 120");
    WriteIniString(QvIniName(), "eSignal", "WaitSeconds", "5");
  }

  TTempRoot root;
  TLogCapture log;
  QStringList messages;
  QString yesTo;   // the one question answered "Yes"
  TMessageBoxResponder previous;
  bool responderSet = false;
  std::unique_ptr<TQv4Windows> windows;
};
