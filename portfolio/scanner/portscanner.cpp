/*
 * Scans the charts of a portfolio at one date for set-up studies or formulas. The two Build
 * functions turn the study groups or a formula list file into list lines, whose plans go into a
 * request. RunPortfolioScan starts a run whose workers each hold their own settings, studies and
 * variables; a worker opens a chart, finds the bar of the date and tests the plans against it in
 * turn. Rows and error texts come back by signal and are gathered in the caller's thread while a
 * local event loop keeps the windows alive. Bar numbers count from 1, and -1 means no bar.
 */
#include "portfolio/scanner/portscanner.h"

#include <QEventLoop>
#include <QHash>

#include "analysis/study.h"
#include "analysis/studies/studycatalogue.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "core/time/datetime.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/language/formula.h"
#include "formulas/lists/formulalist.h"
#include "timing/swings/atrswings.h"

namespace {

const TStudyCatalogueEntry* EntryOfClass(const QString& className)
{
  for (const TStudyCatalogueEntry& e : StudyCatalogue())
    if (className == QLatin1String(e.ClassName))
      return &e;
  return nullptr;
}

// A bar at midnight is taken as dated by day and shows no time; one at 09:30 gets " 09:30" after
// the date.
QString BarDateText(const TChart& chart, int32_t bar)
{
  const QDateTime t = DateTimeToQDateTime(chart.Bar(bar).Date);
  return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("yyyy-MM-dd"))
                                 : t.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// The per-thread scanner: its own settings section, studies and namespace.
class TPortfolioScanWorker : public TScanWorker {
public:
  explicit TPortfolioScanWorker(const TPortfolioScanRequest& request) : request_(request)
  {
    section_ = std::make_unique<TQvIniFile>(request.SettingsSection, QStringLiteral("VuZezo.Ini"));
    section_->Open();
    for (const TScanItemPlan& plan : request.Items) {
      std::unique_ptr<TStudy> study;
      if (!plan.IsFormula)
        if (const TStudyCatalogueEntry* e = EntryOfClass(plan.ClassName))
          study = e->Create(section_.get(), StudyFormOf(e->Tag));
      // Formulas and unknown classes push a null study, so that studies_[i] keeps belonging to
      // Items[i].
      studies_.push_back(std::move(study));
    }
  }
  ~TPortfolioScanWorker() override
  {
    studies_.clear();  // before the section they read
    vars_.reset();
    swings_.reset();
  }

  // Gives no row for a chart that is absent or empty, an error when opening throws, one N/A row
  // when the date has no bar, and otherwise one row for each plan that hits.
  void Scan(TScanItem& item, TScanOutcome& outcome) override
  {
    std::unique_ptr<TChart> chart;
    // Stands in for the chart's name in the error text until the chart is open.
    QString name = QString::number(item.chartNo);
    try {
      chart = OpenScanChart(item, request_.Bars, request_.Weekly ? 'W' : 'D');
      if (!chart || chart->BarCount() < 1)
        return;  // no row
      name = chart->GetName();
    } catch (const std::exception&) {
      outcome.errors << QStringLiteral("Unable to open chart: ") + name;
      return;
    }
    const int32_t bar = request_.Weekly ? WeeklyBarOfDate(*chart, request_.Date, request_.AssumeLastWeeklyComplete)
                                        : DailyBarOfDate(*chart, request_.Date);
    if (bar < 1) {
      TScanRow row;
      // Only two cells here, whatever the number of columns.
      row.cells = {name, QStringLiteral("N/A")};
      row.chartNo = item.chartNo;
      outcome.rows.push_back(row);
      return;
    }
    // The swings let go of the chart before it is freed, whatever happens.
    struct TDetach {
      // Declared after chart, so it is destroyed first on each way out of the function, exceptions
      // included.
      TATRSwings* swings = nullptr;
      ~TDetach()
      {
        if (swings)
          swings->DetachChart();
      }
    } detach;
    for (size_t i = 0; i < request_.Items.size(); ++i) {
      const TScanItemPlan& plan = request_.Items[i];
      // The try is inside the loop, so a plan that throws costs one error line and the next plans
      // are still tested.
      try {
        // The swings are attached at the first plan that needs them, once per chart; detach.swings
        // also serves as the mark that this is done.
        if (plan.NeedsSwings && !detach.swings) {
          if (!swings_)
            swings_ = std::make_unique<TATRSwings>(nullptr, nullptr);
          swings_->AttachChart(chart.get());
          detach.swings = swings_.get();
        }
        QString high, low;
        if (!Hit(plan, studies_[i].get(), chart.get(), bar, high, low))
          continue;
        TScanRow row;
        // The cell order has to match StudyScanColumns and AlertScanColumns.
        row.cells = {name, BarDateText(*chart, bar), plan.Name, plan.Category};
        if (request_.SixColumns)
          row.cells << high << low;
        row.chartNo = item.chartNo;
        outcome.rows.push_back(row);
      } catch (const std::exception& e) {
        outcome.errors << QString::fromUtf8(e.what()) + QStringLiteral(" Unable to compute indicator for ") + name;
      }
    }
  }

private:
  // Tells whether the plan holds at the bar. Only a study hit fills high and low; for a formula
  // they stay empty.
  bool Hit(const TScanItemPlan& plan, TStudy* study, TChart* chart, int32_t bar, QString& high, QString& low)
  {
    if (plan.IsFormula) {
      // The formula is given bar - 1, for example 56 for bar 57; bar 1 would give 0 and counts as
      // no hit.
      if (bar < 2)
        return false;
      // The user's formula files are read again for every chart and item.
      vars_ = std::make_unique<TVariables>();
      vars_->SetChart(chart);
      vars_->LoadFormulaFiles(GetFormulasDir());
      vars_->SetBarNumber(bar - 1);
      TFormula* f = vars_->DefineFormula(QStringLiteral("formulaX = ") + plan.FormulaText);
      // A formula that could not be defined is no hit, and neither is a value of exactly 0.
      return f && f->GetValue() > 0;
    }
    if (!study)
      return false;
    // A null result means that the study found no set-up at this bar.
    std::unique_ptr<TStudyResult> result = study->Evaluate(chart, bar);
    if (!result)
      return false;
    high = result->BuyReference;
    low = result->SellReference;
    return true;
  }

  // A reference, not a copy: the request must outlive the worker. RunPortfolioScan keeps one for
  // this.
  const TPortfolioScanRequest& request_;
  std::unique_ptr<TQvIniFile> section_;
  std::vector<std::unique_ptr<TStudy>> studies_;
  std::unique_ptr<TVariables> vars_;
  std::unique_ptr<TATRSwings> swings_;  // made on first need, one per worker
};

}  // namespace

const std::vector<TStudyGroupDef>& ScanStudyGroups()
{
  static const std::vector<TStudyGroupDef> groups = {
      {"TREND CONTINUATION OR SHORT-TERM BREAKOUT SET-UPS", 0,
       {"TBOOMERSStudy", "THVRStudy", "THVRIBNRStudy", "THVRWRStudy", "TIBNRStudy", "TNRStudy"}},
      {"TREND REVERSAL SET-UPS", 1,
       {"TWRRStudy", "TGIStudy", "TLIZStudy", "TSOUPStudy", "TRDStudy", "TKRDStudy", "TOSRDStudy", "TOSKRDStudy",
        "TSDStudy", "TSBRDStudy", "TRCDStudy"}},
      {"TREND CONTINUATION SET-UPS", 2,
       {"TGPStudy", "T180sStudy", "TIBNRTCStudy", "TOSDTCStudy", "TSlingStudy", "TEBStudy", "TEPStudy",
        "THVRTBOStudy"}},
  };
  return groups;
}

QString StudyCategoryText(int group)
{
  switch (group) {
  case 0: return QStringLiteral("STB");
  case 1: return QStringLiteral("TR");
  case 2: return QStringLiteral("TC");
  default: return QStringLiteral("None");
  }
}

// Creates each study only to ask for its display text and its need of swings, then drops it; the
// workers create their own from ClassName. A class that the catalogue lacks gets no line, while
// its group header stays.
std::vector<TScanListLine> BuildStudyScanLines(TQvIniFile* section)
{
  std::vector<TScanListLine> lines;
  for (const TStudyGroupDef& g : ScanStudyGroups()) {
    lines.push_back({QString::fromLatin1(g.Title), true, {}});
    for (const char* cls : g.Classes) {
      const TStudyCatalogueEntry* e = EntryOfClass(QString::fromLatin1(cls));
      if (!e)
        continue;
      std::unique_ptr<TStudy> study = e->Create(section, StudyFormOf(e->Tag));
      TScanListLine line;
      line.Text = QStringLiteral("    ") + study->DisplayText();
      line.Plan.ClassName = QString::fromLatin1(cls);
      line.Plan.Name = study->DisplayText();
      line.Plan.Category = StudyCategoryText(g.Group);
      line.Plan.NeedsSwings = study->UsesSwings();
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<TScanListLine> BuildAlertScanLines(const QString& listFile)
{
  std::vector<TScanListLine> lines;
  TFormulaList list(listFile);
  QStringList groups;
  for (int i = 0; i < list.Count(); ++i) {
    const QString group = list.GetMenuGroup(i), caption = list.GetCaption(i);
    // Items keep the file's order, and a header is added when its group is first met: groups A, A,
    // B give header A, two items, header B, one item.
    if (!groups.contains(group)) {
      groups << group;
      lines.push_back({group, true, {}});
    }
    TScanListLine line;
    line.Text = QStringLiteral("    ") + caption;
    line.Plan.IsFormula = true;
    line.Plan.Name = caption;
    line.Plan.Category = group;
    line.Plan.Markup = list.GetSyntaxFormula(i);
    // Worked out once here, so that the workers need only the plain text and no editor frame.
    line.Plan.FormulaText = ScanFormulaText(line.Plan.Markup);
    lines.push_back(line);
  }
  return lines;
}

QString ScanFormulaText(const QString& markup)
{
  TEditFormulaFrame frame;  // never shown
  frame.SetMarkup(markup);
  // Build must come between the two calls, as it makes the clauses from the markup that the text
  // is then read from.
  frame.Build();
  return frame.GetFormulaText();
}

// Six columns for rows with the high and low cells, so it goes with SixColumns set; the four of
// AlertScanColumns go with it unset.
std::vector<TGridColumnPlan> StudyScanColumns()
{
  return {{245, 0, QStringLiteral("Chart Name")}, {70, 0, QStringLiteral("Date")},
          {90, 0, QStringLiteral("Setup")},       {60, 0, QStringLiteral("Category")},
          {90, 1, QStringLiteral("High/Buy Ref.")}, {90, 1, QStringLiteral("Low/Sell Ref.")}};
}

std::vector<TGridColumnPlan> AlertScanColumns()
{
  return {{215, 0, QStringLiteral("Chart Name")}, {70, 0, QStringLiteral("Date")},
          {190, 0, QStringLiteral("Alert")},      {140, 0, QStringLiteral("Category")}};
}

namespace {

TLoadRequest ScanRequest(int32_t bars, char compression)
{
  TLoadRequest request;
  // Only 'W' is passed on; 'D' and anything else become 0.
  request.compression = compression == 'W' ? 'W' : 0;
  request.loadMode = 1;
  request.loadCount = bars;
  return request;
}

}  // namespace

std::unique_ptr<TChart> OpenScanChart(int32_t chartNo, int32_t bars, char compression)
{
  bool ok = false;
  std::unique_ptr<TChart> chart = TChart::CreateFromRecord(chartNo, ok, ScanRequest(bars, compression));
  // The ok flag decides, not the pointer: a chart that comes back with ok false is freed here.
  if (!ok)
    return nullptr;
  return chart;
}

std::unique_ptr<TChart> OpenScanChart(const TScanItem& item, int32_t bars, char compression)
{
  bool ok = false;
  std::unique_ptr<TChart> chart = OpenItemChart(item, ScanRequest(bars, compression), ok);
  if (!ok)
    return nullptr;
  return chart;
}

int32_t DailyBarOfDate(const TChart& chart, const QDate& day)
{
  const int32_t n = chart.BarOfDate(QDateToDateTime(day));
  if (n < 1 || n > chart.BarCount())
    return -1;
  // The lookup's bar counts only if it is dated on the very day: should it give Friday's bar for a
  // Saturday, the result is -1.
  return DateTimeToQDate(chart.Bar(n).Date) == day ? n : -1;
}

int32_t WeeklyBarOfDate(const TChart& chart, const QDate& day, bool assumeLastComplete)
{
  // A weekly bar is dated on the last trading day of its week.
  for (int32_t n = 1; n <= chart.BarCount(); ++n) {
    const QDate d = DateTimeToQDate(chart.Bar(n).Date);
    // Qt counts Monday as 1, so a bar dated Friday (5) goes back 4 days to its Monday, and the
    // week then runs to the Sunday 6 days later.
    const QDate monday = d.addDays(1 - d.dayOfWeek());
    if (day >= monday && day <= monday.addDays(6)) {
      // With a last bar dated Wednesday, asking for Thursday gives -1 unless the week is assumed
      // complete; asking for Tuesday gives the bar. Earlier bars are not held to this.
      if (n == chart.BarCount() && !assumeLastComplete && day > d)
        return -1;
      return n;
    }
  }
  return -1;
}

TPortfolioScanResult RunPortfolioScan(const TPortfolioScanRequest& request,
                                      const std::function<void(TScanRun&)>& started)
{
  TPortfolioScanResult result;
  std::vector<TScanItem> items;
  for (int32_t no : request.ChartNos) {
    TScanItem item;
    item.chartNo = no;
    items.push_back(std::move(item));
  }
  TScanRun run;
  run.SetWorkerCount(request.Workers);
  QEventLoop loop;
  // With run as the context object, Qt calls the slot in the thread run lives in, so result needs
  // no lock.
  QObject::connect(&run, &TScanRun::OutcomeReady, &run, [&result](const TScanOutcome& o) {
    for (const TScanRow& row : o.rows)
      result.Rows.push_back(row.cells);
    for (const QString& e : o.errors)
      if (!result.Failures.contains(e))
        result.Failures << e;
  });
  QObject::connect(&run, &TScanRun::Finished, &loop, [&](bool stopped) {
    result.Stopped = stopped;
    loop.quit();
  });
  // The workers refer to this copy, so it has to stay alive until the function ends.
  const TPortfolioScanRequest copy = request;
  run.Start(std::move(items), [&copy] { return std::make_unique<TPortfolioScanWorker>(copy); });
  // The callback may already stop the run, hence the check before the loop starts: a quit given
  // before exec is lost, and the loop would then wait for a signal that has passed.
  if (started)
    started(run);
  // The windows stay responsive while the workers scan.
  if (run.IsRunning())
    loop.exec();
  run.Wait(false);
  return result;
}
