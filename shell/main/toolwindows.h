#pragma once
// The long-lived tool and report windows made at start-up. Each is created
// hidden and lives for the whole run; closing one only hides it. A window
// built in the tree is made by its creator, which returns the one instance the
// main window uses too; the others are empty windows with their caption.

#include <QString>
#include <QWidget>
#include <vector>

class TTessalineMainForm;

class TStartupToolWindow : public QWidget {
  Q_OBJECT
public:
  TStartupToolWindow(const QString& className, const QString& caption, QWidget* owner);
  QString ClassName() const { return className_; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QString className_;
};

// Makes (or finds) the program's one window of a class. The window belongs to
// where the program keeps it (the main window, its report host, its own
// instance); start-up only holds a reference.
using TToolWindowCreator = QWidget* (*)(TTessalineMainForm& main);

struct TToolWindowEntry {
  const char* className;
  const char* caption;
  TToolWindowCreator create = nullptr;  // none: a placeholder with the caption
};

// The windows after the main window, in the order they are created.
const std::vector<TToolWindowEntry>& StartupToolWindows();

// Frees the windows that no owner frees (program end, after the main window).
void FreeStartupToolWindowInstances();
