#pragma once
// The portfolio scanner: the items of a scan list (set-up studies and alert
// formulas), the study groups, and the scan of a portfolio's charts at one
// date on the scan runs' workers.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "formulas/scan/scanrun.h"

class TChart;
class TQvIniFile;
class TStudy;
class TVariables;

// One column of the result grid.
struct TGridColumnPlan {
  int32_t Width;
  uint8_t Alignment;  // 0 left, 1 right
  QString Title;
};

// What a list item scans for; copied into every worker, which builds its own
// study or formula from it.
struct TScanItemPlan {
  bool IsFormula = false;
  QString ClassName;    // study class of the catalogue
  QString Name;         // shown and used as the settings key
  QString Category;
  QString Markup;       // formulas: the item's clause markup
  QString FormulaText;  // formulas: the text the clause markup gives
  bool NeedsSwings = false;
};

// One line of a scan list: a header (no plan) or an item.
struct TScanListLine {
  QString Text;
  bool Header = false;
  TScanItemPlan Plan;
};

struct TStudyGroupDef {
  const char* Title;
  int Group;
  std::vector<const char*> Classes;
};
// The three study groups in list order.
const std::vector<TStudyGroupDef>& ScanStudyGroups();
// "STB", "TR", "TC" for groups 0 to 2, "None" otherwise.
QString StudyCategoryText(int group);

// The lines of the set-up list: each group's header, then four blanks + the
// study's display name; every study is listed (show all).
std::vector<TScanListLine> BuildStudyScanLines(TQvIniFile* section);
// The lines of an alert formula list file: a group header before the first
// item of each group, then four blanks + the caption.
std::vector<TScanListLine> BuildAlertScanLines(const QString& listFile);

// The formula text of clause markup, as a clause editor frame gives it.
QString ScanFormulaText(const QString& markup);

std::vector<TGridColumnPlan> StudyScanColumns();
std::vector<TGridColumnPlan> AlertScanColumns();

// A chart of the store with its last `bars` bars, daily ('D') or weekly ('W');
// none when it cannot be loaded.
std::unique_ptr<TChart> OpenScanChart(int32_t chartNo, int32_t bars, char compression);
// The same for a scan item, from its record when one was read beforehand.
std::unique_ptr<TChart> OpenScanChart(const TScanItem& item, int32_t bars, char compression);
// The bar of a daily chart dated on the day; -1 when none.
int32_t DailyBarOfDate(const TChart& chart, const QDate& day);
// The weekly bar that holds the day; -1 when none. The last bar counts only
// when assumed complete or when the day is on or before its date.
int32_t WeeklyBarOfDate(const TChart& chart, const QDate& day, bool assumeLastComplete);

struct TPortfolioScanRequest {
  std::vector<int32_t> ChartNos;  // in portfolio order
  std::vector<TScanItemPlan> Items;  // ticked, in list order
  QString SettingsSection;  // "ScanOptions Daily" or "ScanOptions Weekly"
  bool Weekly = false;
  bool AssumeLastWeeklyComplete = false;
  QDate Date;
  int32_t Bars = 500;
  int Workers = 0;  // 0: one per core
  bool SixColumns = true;
};

struct TPortfolioScanResult {
  std::vector<QStringList> Rows;  // in portfolio order
  QStringList Failures;           // once per text
  bool Stopped = false;           // the rows are then a prefix of the full run's
};

// Runs the scan on the scan runs, processing events until it ends; started is
// called with the run once it is going (its Stop ends the scan early).
TPortfolioScanResult RunPortfolioScan(const TPortfolioScanRequest& request,
                                      const std::function<void(TScanRun&)>& started = {});
