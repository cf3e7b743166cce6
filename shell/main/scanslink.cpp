/*
 * Supplies the scan windows and the interval report and hooks them into the menus. BuildScanMenus
 * wires clicks to TMainScanHost, which makes each scan form when first asked and hands the same
 * one back until it is deleted. The wave scan reaches charts through TScreenWorkspace, which names
 * them by window id: OpenCharts lists the ids, and CopyChart and ShowChart take one back.
 */
#include "shell/main/scanslink.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "formulas/scanforms.h"
#include "shell/main/mainform.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/screen/screenmanager.h"

namespace {

class TScreenWorkspace : public TScanWorkspace {
public:
  explicit TScreenWorkspace(TTessalineMainForm& main) : main_(main) {}

  std::vector<std::pair<QString, QString>> OpenCharts() const override
  {
    // Windows without a box or a chart are left out, so only charts that can be copied are
    // offered.
    std::vector<std::pair<QString, QString>> list;
    if (TScreenManager* s = main_.ScreenManager())
      for (TChartChildWindow* w : s->ChartWindows())
        if (TQvChartBox* box = ChartBoxOf(w); box && box->Chart())
          list.emplace_back(ChartWindowId(w), box->Chart()->GetName());
    return list;
  }

  std::unique_ptr<TChart> CopyChart(const QString& id) const override
  {
    // The id may be stale: if its window was closed or lost its chart since it was listed, the
    // search runs out and the result is null.
    if (TScreenManager* s = main_.ScreenManager())
      for (TChartChildWindow* w : s->ChartWindows())
        if (ChartWindowId(w) == id)
          if (TQvChartBox* box = ChartBoxOf(w); box && box->Chart())
            return TChart::CreateCopy(*box->Chart());
    return nullptr;
  }

  bool ShowChart(const QString& id) override
  {
    TScreenManager* s = main_.ScreenManager();
    return s && s->ShowChartById(id);
  }

private:
  TTessalineMainForm& main_;
};

template <typename T>
void ShowForm(T* form)
{
  form->show();
  form->raise();
  form->activateWindow();
}

}  // namespace

TMainScanHost::TMainScanHost(TTessalineMainForm& main)
    : main_(main), workspace_(std::make_unique<TScreenWorkspace>(main))
{
}

TMainScanHost::~TMainScanHost()
{
  // A QPointer is null if the form was already deleted, and deleting null does nothing. The forms
  // go here, before workspace_ is destroyed with the members, because the wave form was given a
  // pointer to it.
  delete wave_.data();
  delete roc_.data();
  delete osc_.data();
}

TWaveScanForm* TMainScanHost::WaveScan()
{
  if (!wave_)
    wave_ = new TWaveScanForm(workspace_.get(), &main_);
  return wave_;
}

TRocAndQvOscScanForm* TMainScanHost::RocScan()
{
  if (!roc_)
    roc_ = new TRocAndQvOscScanForm(&main_);
  return roc_;
}

TQvOscillatorWeeklytoDailyScanForm* TMainScanHost::OscScan()
{
  if (!osc_)
    osc_ = new TQvOscillatorWeeklytoDailyScanForm(&main_);
  return osc_;
}

bool TMainScanHost::ShowIntervalHighLow()
{
  TQvChartBox* box = main_.ActiveChartBox();
  if (!box || !box->Chart() || box->Chart()->Interval() != 'D')
    return false;
  TIntervalHighLowForm form(box, &main_);
  // Modal, so this returns only after the dialog closes; the result is true however it was closed.
  form.exec();
  return true;
}

void BuildScanMenus(QMenu* reports, QMenuBar* bar, TMainScanHost& host, TTessalineMainForm& main)
{
  reports->addSeparator();
  QObject::connect(reports->addAction(QStringLiteral("End of Wave Scan...")), &QAction::triggered, reports,
                   [&host] { ShowForm(host.WaveScan()); });
  QObject::connect(reports->addAction(QStringLiteral("Roc And Qv Oscillator Scan...")), &QAction::triggered,
                   reports, [&host] { ShowForm(host.RocScan()); });
  QObject::connect(reports->addAction(QStringLiteral("Qv Dual Time Frame Momentum Reversal Scan...")),
                   &QAction::triggered, reports, [&host] { ShowForm(host.OscScan()); });

  QMenu* stats = nullptr;
  // Reuses a top-level menu whose text matches exactly; if several match, the last one wins.
  for (QAction* a : bar->actions())
    if (a->menu() && a->text() == cmd::StatisticsMenu)
      stats = a->menu();
  if (!stats)
    stats = bar->addMenu(cmd::StatisticsMenu);
  QAction* interval = stats->addAction(QStringLiteral("Interval High Low..."));
  interval->setObjectName(QStringLiteral("IntervalHighLow"));
  QObject::connect(interval, &QAction::triggered, stats, [&host] { host.ShowIntervalHighLow(); });
  // Only a daily active chart has weeks and months to list.
  QObject::connect(stats, &QMenu::aboutToShow, stats, [interval, &main] {
    // Tested at each opening of the menu, because the active chart may have changed since the last
    // one.
    const TQvChartBox* box = main.ActiveChartBox();
    interval->setEnabled(box && box->Chart() && box->Chart()->Interval() == 'D');
  });
}
