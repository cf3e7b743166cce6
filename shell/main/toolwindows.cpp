#include "shell/main/toolwindows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

const std::vector<TToolWindowEntry>& StartupToolWindows()
{
  static const std::vector<TToolWindowEntry> list = {
      {"TfrmSwingUpdate", "Swing File Update Parameters:"},
      {"TfrmFibPrice", "Fib Price"},
      {"TfrmPivotLabels", "Pivot Labels"},
      {"TfrmReportManager", "Report  Manager"},
      {"TfrmRunReport", "Time Projection Report"},
      {"TfrmCTPbuild", "Custom Time Projection Builder"},
      {"TCompareTwoSwingsForm", "Compare Two Swings"},
      {"TTimeBetweenDatesForm", "Time Between Dates"},
      {"TfrmFuturePastDates", "Future and Past Dates"},
      {"TCalendarForm", "Calendar"},
      {"TfrmAddText", "Add Text"},
      {"TTradeBnd", "Time Bands"},
  };
  return list;
}

TStartupToolWindow::TStartupToolWindow(const QString& className, const QString& caption, QWidget* owner)
    : QWidget(owner, Qt::Tool), className_(className)
{
  setObjectName(className);
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(caption, this));
  resize(260, 120);
  hide();
}

void TStartupToolWindow::closeEvent(QCloseEvent* event)
{
  hide();
  event->ignore();
}
