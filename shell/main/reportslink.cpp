/*
 * Connects the time reports to whichever chart window is active. Calls that need panes go from
 * TMainReportHost through Panes() to the pane manager of that window, and do nothing or return
 * null or false when there is none. ShowReportHistogram hands back a handle bound to a pane, and
 * RefreshReportHistogram later updates through that handle. The manager and the builder are made
 * on first use around one shared report window. BuildReportsMenu turns clicks into calls on this
 * host, the screen manager or the main window.
 */
#include "shell/main/reportslink.h"

#include <utility>

#include "portfolio/portfoliolauncher.h"
#include "shell/main/commandstates.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>

#include "analysis/histograms/histogramanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/chartchildwindow.h"
#include "core/log/log.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "shell/main/commandstates.h"
#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"
#include "timing/reports/ctpbuildform.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"
#include "timing/sets/ratiosets.h"

namespace {

// The pane a report shows its histogram in while the report is open. It lives
// in the pane, so a removed pane leaves the report without one and the next
// "show below chart" makes a new pane.
class TReportPane : public QObject {
public:
  // The pane is the QObject parent and deletes this handle when it goes, so a plain pointer to the
  // handle is valid only as long as the pane.
  explicit TReportPane(TQvTimeStudyBox* pane) : QObject(pane), pane_(pane) {}
  TQvTimeStudyBox* Pane() const { return pane_; }

private:
  QPointer<TQvTimeStudyBox> pane_;
};

// The report's bins as the grid the histogram analysis reads: text, date, score.
std::unique_ptr<QStandardItemModel> BinsGrid(const std::vector<THistogramBin>& bins)
{
  // One row per bin and three fixed columns; no bins give a grid with no rows.
  auto grid = std::make_unique<QStandardItemModel>(int(bins.size()), 3);
  for (int row = 0; row < int(bins.size()); ++row) {
    const THistogramBin& b = bins[size_t(row)];
    grid->setData(grid->index(row, 0), b.text, Qt::EditRole);
    grid->setData(grid->index(row, 1), b.date, Qt::EditRole);
    grid->setData(grid->index(row, 2), b.score, Qt::EditRole);
  }
  return grid;
}

// Null for a null pane, for a pane without an analysis and for one that shows another kind, so
// callers need a single check.
THistogramAnalysis* HistogramOf(TQvTimeStudyBox* pane)
{
  return pane ? dynamic_cast<THistogramAnalysis*>(pane->Analysis()) : nullptr;
}

}  // namespace

TMainReportHost::TMainReportHost(TTessalineMainForm& main) : main_(main) {}

TMainReportHost::~TMainReportHost()
{
  // The manager and the builder refer to the report window.
  manager_.reset();
  builder_.reset();
  report_.reset();
}

TQvChartBox* TMainReportHost::ActiveChartBox() { return main_.ActiveChartBox(); }

QWidget* TMainReportHost::MainWindow() { return &main_; }

void TMainReportHost::SetToolWindowMode(bool on)
{
  if (on)
    main_.BeginToolWindow();
  else
    main_.EndToolWindow();
}

void TMainReportHost::SwitchToCalendarDays() { main_.SetCalendarDays(true); }

// Looked up afresh on each call because the active window can change in between. Null without an
// active chart window or when its pane area is not a TTimeStudyPaneArea.
TTimeStudyManager* TMainReportHost::Panes()
{
  TChartChildWindow* window = main_.ActiveChartWindow();
  auto* area = window ? dynamic_cast<TTimeStudyPaneArea*>(window->PaneArea()) : nullptr;
  return area ? &area->Manager() : nullptr;
}

QObject* TMainReportHost::ShowReportHistogram(int timeWindow, const std::vector<THistogramBin>& bins,
                                              int32_t number, const QString& title)
{
  TTimeStudyManager* panes = Panes();
  if (!panes)
    return nullptr;
  const auto grid = BinsGrid(bins);
  THistogramAnalysis* h = panes->ShowReportHistogram(timeWindow, *grid, number, ReadLastReportType());
  if (!h)
    return nullptr;
  // The manager returns the analysis and not its pane, so the pane is found by comparing pointers.
  for (int i = 0; i < panes->PaneCount(); ++i)
    if (HistogramOf(panes->Pane(i)) == h)
      return new TReportPane(panes->Pane(i));
  return nullptr;
}

// Works on the handle and not on the active window, so an open report keeps updating its own pane
// after the user switches charts. Nothing happens for a null handle or when the pane's analysis is
// no longer a histogram.
void TMainReportHost::RefreshReportHistogram(QObject* pane, const std::vector<THistogramBin>& bins,
                                             int32_t number, const QString& title)
{
  auto* handle = dynamic_cast<TReportPane*>(pane);
  THistogramAnalysis* h = handle ? HistogramOf(handle->Pane()) : nullptr;
  if (!h)
    return;
  h->UpdateFromDataGrid(*BinsGrid(bins), number);
  handle->Pane()->Invalidate();
}

void TMainReportHost::ShowHistogramInTimeWindow(int timeWindow, int32_t number)
{
  TTimeStudyManager* panes = Panes();
  TQvChartBox* box = ActiveChartBox();
  TQvTimeStudyBox* pane = panes ? panes->TimeStudyBox(timeWindow) : nullptr;
  if (!pane || !box)
    return;
  // A new analysis over the active box's view takes the place of whatever the pane showed.
  pane->SetAnalysis(std::make_unique<THistogramAnalysis>(box->View(), number, pane));
  pane->Invalidate();
}

bool TMainReportHost::HistogramInUse(int32_t number)
{
  TTimeStudyManager* panes = Panes();
  return panes && panes->HistogramInUse(number);
}

void TMainReportHost::ReplaceShownHistogram(int32_t oldNumber, int32_t newNumber)
{
  TTimeStudyManager* panes = Panes();
  TQvChartBox* box = ActiveChartBox();
  if (!panes || !box)
    return;
  // No early exit, since several panes may show the same histogram. With panes on 12, 7 and 12,
  // replacing 12 by 15 changes the first and third and leaves the second.
  for (int i = 0; i < panes->PaneCount(); ++i) {
    TQvTimeStudyBox* pane = panes->Pane(i);
    const THistogramAnalysis* h = HistogramOf(pane);
    if (h && h->IsHistogram(oldNumber)) {
      pane->SetAnalysis(std::make_unique<THistogramAnalysis>(box->View(), newNumber, pane));
      pane->Invalidate();
    }
  }
}

void TMainReportHost::ShowCppPalette() { main_.ShowCppPalette(true); }

void TMainReportHost::LoadCppHistogram(int32_t number) { main_.LoadCppHistogram(number); }

TfrmReportManager* TMainReportHost::Manager()
{
  if (!manager_) {
    // Calling ReportWindow() here makes the report window first if needed, so the manager and the
    // builder refer to the same one.
    manager_ = std::make_unique<TfrmReportManager>(this, ReportWindow(), 0, &main_);
    manager_->setObjectName(QStringLiteral("TfrmReportManager"));
  }
  return manager_.get();
}

TfrmRunReport* TMainReportHost::ReportWindow()
{
  if (!report_) {
    report_ = std::make_unique<TfrmRunReport>(this, &main_);
    report_->setObjectName(QStringLiteral("TfrmRunReport"));
  }
  return report_.get();
}

TfrmCTPbuild* TMainReportHost::Builder()
{
  if (!builder_) {
    builder_ = std::make_unique<TfrmCTPbuild>(this, ReportWindow(), &main_);
    builder_->setObjectName(QStringLiteral("TfrmCTPbuild"));
  }
  return builder_.get();
}

void BuildReportsMenu(QMenu* menu, TMainReportHost& host, TTessalineMainForm& main)
{
  // Indexed by type in step with ReportCommands(), so that list must not have more names than
  // there are hints. With four names the menu order is type 0, 1, time zone, 2, 3, price zone,
  // then the two scanners.
  const char* const hints[] = {"Vantic Time Projection", "", "Custom Time Projection",
                               "Custom Price Projection"};
  // The items are the main window's commands, so the command states enable them.
  const QStringList& names = ReportCommands();
  for (int type = 0; type < int(names.size()); ++type) {
    // An existing main window command is reused; otherwise an action owned by the menu takes its
    // place, so the item appears either way.
    QAction* a = main.Command(names[type]);
    if (!a)
      a = new QAction(names[type], menu);
    a->setText(names[type]);
    a->setStatusTip(QString::fromLatin1(hints[type]));
    menu->addAction(a);
    // host is captured by reference and must outlive the menu. The menu is the connection's
    // context, so the connection ends when the menu is deleted.
    QObject::connect(a, &QAction::triggered, menu, [&host, type] {
      if (type == 2)
        host.Builder();  // the builder takes the custom report tools' hand-off
      RunReportsMenuItem(type, *host.Manager());
    });
    // The rhythm zones follow the FTB and the CPP rows.
    if (type == 1 || type == 3) {
      const bool time = type == 1;
      const QString zone = time ? cmd::ReportTrz : cmd::ReportPrz;
      QAction* z = main.Command(zone);
      if (!z)
        z = new QAction(zone, menu);
      z->setStatusTip(time ? QStringLiteral("Time Rhythm Zone") : QStringLiteral("Price Rhythm Zones"));
      menu->addAction(z);
      QObject::connect(z, &QAction::triggered, menu, [&main, time] {
        // Asked at click time; without a screen manager the click does nothing.
        if (TScreenManager* screen = main.ScreenManager()) {
          if (time)
            screen->ShowTimeRhythmZones(0);
          else
            screen->ShowPriceRhythmZones();
        }
      });
    }
  }
  // The scanners of the portfolio manager, started as their own program.
  for (const auto& [name, mode] : {std::pair{cmd::TradeSetupScanner, int(pmSetupScanner)},
                                   std::pair{cmd::AlertScanner, int(pmAlertScanner)}}) {
    QAction* a = main.Command(name);
    if (!a)
      a = new QAction(name, menu);
    menu->addAction(a);
    const int m = mode;  // clang does not capture structured bindings
    QObject::connect(a, &QAction::triggered, menu, [&main, m] { main.StartPortfolioManager(m); });
  }
}
