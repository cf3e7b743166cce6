#pragma once
// The program block of Qv4: application title, splash, the main window and the
// long-lived tool windows, the message loop and the order of freeing.

#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TTessalineMainForm;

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
