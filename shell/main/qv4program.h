#pragma once
// The program block of Qv4: application title, splash, the main window and the
// long-lived tool windows, the message loop and the order of freeing.

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TTessalineMainForm;

// The default handler of the message loop: an exception that escapes the
// delivery of an event is logged every time and shown once a run; the loop
// goes on.
class TLoopExceptionHandler {
public:
  // Runs the delivery; false when it raised.
  bool Deliver(const std::function<bool()>& deliver);
  bool Shown() const { return shown_; }

private:
  void Report(const QString& what);
  bool shown_ = false;
};

// Qv4's application object: every event goes through the handler above.
class TQv4Application : public QApplication {
public:
  TQv4Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

private:
  TLoopExceptionHandler handler_;
};

// What start-up made, in the order it was made (the log window last).
struct TQv4Windows {
  std::unique_ptr<TTessalineMainForm> Main;
  // The tool and report windows in the order of StartupToolWindows(). The
  // real ones belong to the main window or their own instance; the
  // placeholders to this block.
  std::vector<QPointer<QWidget>> Tools;
  std::vector<std::unique_ptr<QWidget>> Placeholders;
  TQv4Windows();
  ~TQv4Windows();  // frees the main window first, then the tool windows
};

// Steps before the loop: global options, holidays, splash, windows. The caller
// owns the application object.
std::unique_ptr<TQv4Windows> StartQv4(const QStringList& arguments);
// Frees the windows in order; the log window goes last.
void EndQv4(std::unique_ptr<TQv4Windows> windows);

// The whole program: returns the exit code.
int RunQv4(int argc, char** argv, const char* version);
