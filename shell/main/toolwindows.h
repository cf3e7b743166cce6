#pragma once
// The long-lived tool and report windows made at start-up. Each is created
// hidden and lives for the whole run; closing one only hides it. Those whose
// content is not built yet are empty windows with their caption.

#include <QString>
#include <QWidget>
#include <vector>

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

struct TToolWindowEntry {
  const char* className;
  const char* caption;
};

// The thirteen windows after the main window, in the order they are created.
const std::vector<TToolWindowEntry>& StartupToolWindows();
