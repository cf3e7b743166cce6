/*
 * Shows the histograms saved for the active chart by report type and starts, loads or deletes
 * reports. SetType is the centre: each change of type refills the list through FilterList, and
 * rows_ mirrors the list row by row, so that the current row indexes it. New reports go to the run
 * report form or the price projection palette, loaded histograms to the host. Closing records the
 * type, which Prepare reads back at the next use.
 */
#include "timing/reports/reportmanagerform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "timing/reports/reporthost.h"
#include "timing/reports/runreportform.h"
#include "timing/sets/ratiosets.h"

TfrmReportManager::TfrmReportManager(TReportHost* host, TfrmRunReport* report, int timeWindow, QWidget* parent)
    : QDialog(parent), host_(host), report_(report), timeWindow_(timeWindow)
{
  setWindowTitle(QStringLiteral("Report  Manager"));
  auto* v = new QVBoxLayout(this);
  auto* typeBox = new QGroupBox(QStringLiteral("Choose report type:"));
  auto* tv = new QVBoxLayout(typeBox);
  const char* const names[4] = {" &Vantic Time Projection", " Fib Time &Blitz", " Custom &Time Projection",
                                " &Custom &Price Projection"};
  for (int i = 0; i < 4; ++i) {
    types_[size_t(i)] = new QRadioButton(QString::fromLatin1(names[i]));
    tv->addWidget(types_[size_t(i)]);
    connect(types_[size_t(i)], &QRadioButton::clicked, this, [this, i] { SetType(i); });
  }
  new_ = new QPushButton(QStringLiteral("Make a &New Report"));
  tv->addWidget(new_);
  v->addWidget(typeBox);

  auto* saved = new QGroupBox(QStringLiteral("Saved Histograms:"));
  auto* sv = new QHBoxLayout(saved);
  auto* stackHost = new QWidget;
  auto* stack = new QStackedLayout(stackHost);
  // Both widgets occupy the same place, and FilterList shows one of them at a time.
  stack->setStackingMode(QStackedLayout::StackAll);
  empty_ = new QLabel(QStringLiteral("There are currently no histograms for this chart."));
  empty_->setWordWrap(true);
  list_ = new QListWidget;
  stack->addWidget(empty_);
  stack->addWidget(list_);
  sv->addWidget(stackHost, 1);
  auto* sb = new QVBoxLayout;
  load_ = new QPushButton(QStringLiteral("Load"));
  delete_ = new QPushButton(QStringLiteral("Delete"));
  sb->addWidget(load_);
  sb->addWidget(delete_);
  sb->addStretch();
  sv->addLayout(sb);
  v->addWidget(saved);

  auto* bottom = new QHBoxLayout;
  auto* close = new QPushButton(QStringLiteral("Close"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  bottom->addStretch();
  bottom->addWidget(close);
  bottom->addWidget(help);
  v->addLayout(bottom);

  connect(new_, &QPushButton::clicked, this, &TfrmReportManager::MakeNewReport);
  connect(load_, &QPushButton::clicked, this, &TfrmReportManager::LoadSelected);
  connect(delete_, &QPushButton::clicked, this, &TfrmReportManager::DeleteSelected);
  connect(close, &QPushButton::clicked, this, &TfrmReportManager::reject);

  // Comes last because it reaches the type buttons, the list and the Load and Delete buttons, all
  // of which must exist.
  Prepare(timeWindow);
}

void TfrmReportManager::Prepare(int timeWindow)
{
  timeWindow_ = timeWindow;
  // The stored type indexes types_, which has four entries, so it is forced into 0 to 3; a stored
  // 7 becomes 3.
  SetType(std::clamp(ReadLastReportType(), 0, 3));
}

int32_t TfrmReportManager::ChartNo() const
{
  TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
  return box && box->Chart() ? box->Chart()->ChartNo() : 0;
}

// type must be 0 to 3. setChecked emits no clicked signal, so this does not call itself through
// the radio button.
void TfrmReportManager::SetType(int type)
{
  type_ = type;
  types_[size_t(type)]->setChecked(true);
  FilterList();
}

// Refills rows_ and the list in the same order. If reading fails, the message is shown and the
// form looks as it does with nothing saved.
void TfrmReportManager::FilterList()
{
  try {
    rows_ = ChartHistogramList(ChartNo(), type_);
  } catch (const std::exception& e) {
    rows_.clear();
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  list_->clear();
  for (const TSavedHistogram& h : rows_)
    list_->addItem(h.name);
  const bool any = !rows_.empty();
  if (any)
    list_->setCurrentRow(0);
  list_->setVisible(any);
  empty_->setVisible(!any);
  load_->setEnabled(any);
  delete_->setEnabled(any);
}

// Changes daily charts that are not yet in calendar day mode and leaves the others alone.
void TfrmReportManager::CalendarDaySwitch()
{
  TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
  if (box && box->Chart() && box->Chart()->Interval() == 'D' && !box->State().CalendarDays()) {
    ShowMessageBox(QStringLiteral("Switching to Calendar Day mode."));
    host_->SwitchToCalendarDays();
  }
}

void TfrmReportManager::MakeNewReport()
{
  if (type_ == kCppReportType) {
    if (host_)
      host_->ShowCppPalette();
  } else {
    CalendarDaySwitch();
    if (report_) {
      // Type and time window are set before show(), because the form's showEvent uses the type to
      // enable controls and to set its caption.
      report_->SetReportType(type_);
      report_->SetTimeWindow(timeWindow_);
      report_->show();
    }
  }
  accept();
}

void TfrmReportManager::LoadSelected()
{
  const int row = list_->currentRow();
  if (row < 0 || row >= int(rows_.size()))
    return;
  const TSavedHistogram h = rows_[size_t(row)];
  // Closes the manager before the host starts loading. The copy h supplies the type and number
  // from here on.
  accept();
  if (!host_)
    return;
  if (h.reportType == kCppReportType) {
    host_->LoadCppHistogram(h.number);
  } else {
    CalendarDaySwitch();
    host_->ShowHistogramInTimeWindow(timeWindow_, h.number);
  }
}

void TfrmReportManager::DeleteSelected()
{
  const int row = list_->currentRow();
  if (row < 0 || row >= int(rows_.size()))
    return;
  const TSavedHistogram h = rows_[size_t(row)];
  if (MessageDialog("Are you sure you want to delete " + h.name + "?", mbYes | mbNo) != mrYes)
    return;
  // A histogram still shown in a time window is refused, so no window is left with a deleted one.
  if (host_ && host_->HistogramInUse(h.number)) {
    ShowMessageBox(QStringLiteral("This histogram is currently in use. Close the histogram window first."));
    return;
  }
  try {
    DeleteHistogram(h.number);
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  // Runs after a failed delete too, so the list shows what the store holds.
  FilterList();
}

// accept() and reject() both end here, so the type is recorded however the dialog is closed.
void TfrmReportManager::done(int result)
{
  SetLastReportType(type_);
  QDialog::done(result);
}

void OpenReportManager(TfrmReportManager& manager, int timeWindow)
{
  // The single manager is modal, so a second request while it is open is ignored.
  if (manager.isVisible())
    return;
  manager.Prepare(timeWindow);
  manager.exec();
}

void RunReportsMenuItem(int reportType, TfrmReportManager& manager)
{
  // Recorded first, because Prepare takes the type to show from this record.
  SetLastReportType(reportType);
  OpenReportManager(manager, 0);
}
