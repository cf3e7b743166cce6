/*
 * Runs the program from start-up to exit: RunQv4 makes the application object, StartQv4 builds the
 * log form, the main window and the tool windows, exec() runs the loop, and EndQv4 frees the
 * windows. During the loop notify hands each delivery to TLoopExceptionHandler, so an exception
 * ends one event and not the program. The order matters, since widgets need a live QApplication
 * and the log form must outlast the other windows.
 */
#include "shell/main/qv4program.h"

#include <QApplication>
#include <QCursor>

#include "window/chartboxlayers.h"
#include "core/log/log.h"
#include "core/log/logform.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/holidays.h"
#include "feeds/ib/ibconnection.h"
#include "shell/dialogs/aboutform.h"
#include "shell/main/mainform.h"
#include "shell/main/toolwindows.h"

bool TLoopExceptionHandler::Deliver(const std::function<bool()>& deliver)
{
  try {
    return deliver();
  } catch (const std::exception& e) {
    Report(QString::fromUtf8(e.what()));
  } catch (...) {
    Report(QStringLiteral("unknown exception"));
  }
  return false;
}

void TLoopExceptionHandler::Report(const QString& what)
{
  LogError(QStringLiteral("Unhandled exception: ") + what);
  if (shown_)
    return;
  // Set first: an exception raised while the box is up is only logged.
  shown_ = true;
  ShowMessageBox(what);
}

TQv4Application::TQv4Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQv4Application::notify(QObject* receiver, QEvent* event)
{
  return handler_.Deliver([&] { return QApplication::notify(receiver, event); });
}

TQv4Windows::TQv4Windows() = default;

TQv4Windows::~TQv4Windows()
{
  // Deleting the main window also deletes its child widgets; the Tools entries are QPointers, so
  // those turn null instead of dangling.
  Main.reset();
  while (!Placeholders.empty())
    Placeholders.pop_back();
  FreeStartupToolWindowInstances();
  Tools.clear();
}

std::unique_ptr<TQv4Windows> StartQv4(const QStringList& arguments)
{
  RouteQtMessagesToLog();
  LoadQvGlobals();
  Holidays().Reload();
  LoadIBRequestBase();
  QApplication::setApplicationName(QStringLiteral("Tessaline"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tessaline"));

  auto splash = std::make_unique<TAboutQv>();
  splash->setModal(false);
  splash->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The message loop is not running yet, so without this the splash could stay unpainted while the
  // windows are built.
  QApplication::processEvents();

  auto windows = std::make_unique<TQv4Windows>();
  // The log window exists before anything that may log and is freed last.
  CreateLogForm(arguments);
  windows->Main = std::make_unique<TTessalineMainForm>();
  for (const TToolWindowEntry& s : StartupToolWindows()) {
    const QString className = QString::fromLatin1(s.className);
    QWidget* w = s.create ? s.create(*windows->Main) : nullptr;
    // A row without a create function, or whose function gives null, gets a placeholder, so Tools
    // keeps one entry per row in table order.
    if (!w) {
      windows->Placeholders.push_back(
          std::make_unique<TStartupToolWindow>(className, QString::fromLatin1(s.caption), nullptr));
      w = windows->Placeholders.back().get();
    }
    // The main window finds its tool windows by these names.
    if (w->objectName().isEmpty())
      w->setObjectName(className);
    w->hide();
    windows->Tools.push_back(w);
  }

  splash.reset();
  QApplication::restoreOverrideCursor();
  return windows;
}

void EndQv4(std::unique_ptr<TQv4Windows> windows)
{
  windows.reset();
  FreeLogForm();
}

int RunQv4(int argc, char** argv, const char* version)
{
  TQv4Application app(argc, argv);
  InstallChartBoxLayers();
  if (version)
    QApplication::setApplicationVersion(QString::fromLatin1(version));
  std::unique_ptr<TQv4Windows> windows = StartQv4(app.arguments());
  windows->Main->show();
  const int code = app.exec();
  // Done while app still exists, as it is a local that dies at return.
  EndQv4(std::move(windows));
  return code;
}
