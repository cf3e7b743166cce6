/*
 * Checks a program's path before starting it, and waits a limited time for it to end. Refusals and
 * failed starts are logged and returned as false.
 */
#include "update/installer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "core/log/log.h"

bool RunAndWait(const QString& program, const QStringList& arguments, int waitMs)
{
  const QFileInfo info(program);
  if (!info.isAbsolute()) {
    LogError("Not started: \"" + program + "\" is not a full path");
    return false;
  }
  if (!info.isFile() || !info.isExecutable()) {
    LogError("Not started: \"" + program + "\" is not a program");
    return false;
  }
  // On the heap because destroying a QProcess kills its program, and this one may outlive the
  // function.
  auto* process = new QProcess;
  process->setProgram(info.absoluteFilePath());
  process->setArguments(arguments);
  process->setWorkingDirectory(info.absolutePath());
  process->start();
  // The limit applies to the start and to the end separately, so a call can take up to twice
  // waitMs.
  if (!process->waitForStarted(waitMs)) {
    LogError("Not started: \"" + program + "\": " + process->errorString());
    delete process;
    return false;
  }
  if (process->waitForFinished(waitMs)) {
    delete process;
  } else {
    // Still running: it goes on without us.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  }
  return true;
}

bool InstallQuoteComComponents(const QString& root, const QString& installer)
{
  if (installer.isEmpty()) {
    LogInfo("QuoteCom components installation skipped: the QuoteCom feed runs on its simulator");
    return true;
  }
  // The closing slash keeps "/opt/Qv5x/setup" out of the root "/opt/Qv5"; cleanPath removes ".."
  // before the comparison.
  const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath()) + '/';
  const QString path = QDir::cleanPath(installer);
  if (root.isEmpty() || !QFileInfo(path).isAbsolute() || !path.startsWith(base)) {
    LogError("QuoteCom components installer \"" + installer + "\" is not a file of the installation; not run");
    return false;
  }
  return RunAndWait(path, {});
}
