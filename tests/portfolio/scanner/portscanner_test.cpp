/*
 * Runs the portfolio scanner over a small store of charts with known prices and checks the rows,
 * the failure messages and the windows around it. The fixture stores the charts and writes the
 * same four formulas to the daily and the weekly list. Some tests go through the dialog, ticking
 * items, choosing a date and calling Scan, which returns a result window; others fill a request
 * and call RunPortfolioScan directly. Modal dialogs and a scan in progress are reached through
 * timers set beforehand, because the call that starts them does not return until they end.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "core/widgets/qvgrid.h"
#include "formulas/clause/clausetext.h"
#include "formulas/lists/formulalist.h"
#include "formulas/scan/scanrun.h"
#include "portfolio/portfolios.h"
#include "portfolio/scanner/portscanner.h"
#include "portfolio/scanner/setstudiesform.h"
#include "support/printrecorder.h"
#include "support/testsupport.h"

namespace {

// Weekdays from Monday 2024-01-01; close 10 + index, open half a point below.
QByteArray RisingDays(int count)
{
  QByteArray text = "Date,Open,High,Low,Close\n";
  QDate d(2024, 1, 1);
  for (int i = 0; i < count; d = d.addDays(1)) {
    if (d.dayOfWeek() > 5)
      continue;
    // The index moves on weekdays only, so count is the number of bars. Bar 1 has open 9.5, high
    // 11, low 9 and close 10; 30 bars end on 2024-02-09 and 20 bars on 2024-01-26.
    const double c = 10.0 + i++;
    text += QStringLiteral("%1,%2,%3,%4,%5\n")
                .arg(d.toString("yyyy-MM-dd"))
                .arg(c - 0.5)
                .arg(c + 1.0)
                .arg(c - 1.0)
                .arg(c)
                .toUtf8();
  }
  return text;
}

// Weekdays of a seeded random walk about 100.
QByteArray WalkingDays(int count)
{
  QByteArray text = "Date,Open,High,Low,Close\n";
  // The fixed seed gives the same prices on each run. The arithmetic is unsigned, so its overflow
  // wraps in a defined way.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;  // -0.5 to 0.5
  };
  double c = 100.0;
  QDate d(2024, 1, 1);
  for (int i = 0; i < count; d = d.addDays(1)) {
    if (d.dayOfWeek() > 5)
      continue;
    const double o = c + next() * 2.0;
    // The close is held at 10 or more. High and low are then set outside both open and close, so
    // each bar is consistent.
    c = std::max(10.0, c + next() * 6.0);
    text += QStringLiteral("%1,%2,%3,%4,%5\n")
                .arg(d.toString("yyyy-MM-dd"))
                .arg(o, 0, 'f', 2)
                .arg(std::max(o, c) + std::abs(next()) * 3.0, 0, 'f', 2)
                .arg(std::min(o, c) - std::abs(next()) * 3.0, 0, 'f', 2)
                .arg(c, 0, 'f', 2)
                .toUtf8();
    ++i;
  }
  return text;
}

// Inserts the record directly and does not check the file, so a chart with a missing or unreadable
// file can get into the store.
int32_t AddChart(const TTempRoot& root, int32_t portfolio, const QString& name, const QString& file, QChar type)
{
  TChartRec c;
  c.SetName(name);
  c.Type = type;
  c.PortfolioNo = portfolio;
  c.Vendor = "QVI";
  c.Dir = root.Path() + "Data/";
  c.File = file;
  c.Insert();
  return c.Key();
}

void AddFormula(TFormulaList& list, const QString& caption, const QString& group, const QString& text)
{
  list.Add(std::make_unique<TFormulaItem>(caption, QString(), MakeFixedStringClause(text, caption), group, QString()));
}

// A portfolio "Small" of daily charts (one with a comma in its name, one whose
// file is missing, one without a readable bar), a weekly and an intraday chart,
// and alert lists of four formulas.
class PortfolioScannerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    root_.WriteFile("Data/A.txt", RisingDays(30));
    root_.WriteFile("Data/B.txt", RisingDays(20));
    root_.WriteFile("Data/bad.txt", "Date,Open,High,Low,Close\n2024-01-0x,##,1\n");
    TPortfolioRec p;
    p.SetName("Small");
    p.Insert();
    portfolio_ = p.Key();
    AddChart(root_, portfolio_, "A, Inc", "A.txt", 'D');
    AddChart(root_, portfolio_, "Weekly", "A.txt", 'W');
    AddChart(root_, portfolio_, "Gone", "missing.txt", 'D');
    AddChart(root_, portfolio_, "Intraday", "A.txt", 'I');
    AddChart(root_, portfolio_, "Unreadable", "bad.txt", 'D');
    AddChart(root_, portfolio_, "B", "B.txt", 'D');
    // On these rising prices "CL > OP" holds on each bar and "CL < 10.5" on the first alone, whose
    // close is 10 before 11 follows. The other two cannot be evaluated: one breaks off after a
    // bracket, one names an unknown function.
    for (const char* file : {"DailyScan.xml", "WeeklyScan.xml"}) {
      TFormulaList list(QString::fromLatin1(file));
      AddFormula(list, "Up bar", "Prices", "CL > OP");
      AddFormula(list, "First bar only", "Prices", "CL < 10.5");
      AddFormula(list, "Raises", "Faults", "CL > (");
      AddFormula(list, "Unknown", "Faults", "NOSUCHFN(3) > 0");
      ASSERT_TRUE(list.Save());
    }
  }

  // Ticks the named items of a page (and clears the rest).
  static void Tick(TfrmSetStudies& dlg, bool weekly, const QStringList& names)
  {
    QListWidget* list = dlg.List(weekly);
    // Group headings have no check box and are skipped. Items are indented, so the text is trimmed
    // before it is compared.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
        list->item(i)->setCheckState(names.contains(list->item(i)->text().trimmed()) ? Qt::Checked
                                                                                     : Qt::Unchecked);
  }

  // Returns the rows by value, so they stay usable after the result window is gone.
  static std::vector<QStringList> Grid(const TfrmScanResults& r) { return r.Grid()->Rows(false); }

  TTempRoot root_;
  int32_t portfolio_ = 0;
};

}  // namespace

TEST_F(PortfolioScannerTest, AlertScanRowsAtADate)
{
  TfrmSetStudies dlg(nullptr, 3);
  ASSERT_TRUE(dlg.SelectPortfolio("Small"));
  // Weekly ticks are ignored while the daily page is in front.
  Tick(dlg, true, {"First bar only", "Raises"});
  struct Case {
    QDate date;
    QStringList ticks;
    std::vector<QStringList> rows;
  };
  // A daily chart that opens but has no bar on the date gives an N/A row; a chart with a bar and
  // no hit gives no row at all. "Gone" and "Unreadable" appear in neither form. On 2024-01-03 the
  // close of 12 is above the open of 11.5, so "Up bar" hits, while "CL < 10.5" no longer holds.
  const Case cases[] = {
      // A Saturday: no bar has the date; weekly and intraday charts give no row.
      {QDate(2024, 1, 6), {"Up bar"}, {{"A, Inc", "N/A", "", ""}, {"B", "N/A", "", ""}}},
      // Bar 1: "CL < 10.5" holds there, yet the first bar is never a hit.
      {QDate(2024, 1, 1), {"Up bar", "First bar only"}, {}},
      {QDate(2024, 1, 3),
       {"Up bar", "First bar only"},
       {{"A, Inc", "2024-01-03", "Up bar", "Prices"}, {"B", "2024-01-03", "Up bar", "Prices"}}},
      // Past B's last bar.
      {QDate(2024, 2, 8), {"Up bar"}, {{"A, Inc", "2024-02-08", "Up bar", "Prices"}, {"B", "N/A", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.toString().toStdString());
    Tick(dlg, false, c.ticks);
    dlg.Calendar()->setSelectedDate(c.date);
    std::unique_ptr<TfrmScanResults> results = dlg.Scan(false);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->Grid()->columnCount(), 4);
    EXPECT_EQ(Grid(*results), c.rows);
  }
  // The ticks are stored per page at the scan.
  TQvIniFile daily("ScanOptions Daily", "VuZezo.Ini"), weekly("ScanOptions Weekly", "VuZezo.Ini");
  daily.Open();
  weekly.Open();
  EXPECT_TRUE(daily.ReadBool("Up bar"));
  EXPECT_FALSE(daily.ReadBool("Raises"));
  EXPECT_TRUE(weekly.ReadBool("Raises"));
  EXPECT_FALSE(weekly.ReadBool("Up bar"));
}

TEST_F(PortfolioScannerTest, FailuresAreListedOnceAndOneWorkerAndEightGiveTheSameGrid)
{
  TPortfolioScanRequest request;
  for (const auto& c : TPortfolioRec::GetCharts(portfolio_))
    if (c->Type == QChar('D'))
      request.ChartNos.push_back(c->Key());
  // Heading lines only structure the list, so just the plans of the other lines are put into the
  // request.
  for (const TScanListLine& line : BuildAlertScanLines("DailyScan.xml"))
    if (!line.Header)
      request.Items.push_back(line.Plan);
  // Many charts, so that eight workers finish them out of order.
  for (int i = 0; i < 5; ++i)
    request.ChartNos.insert(request.ChartNos.end(), request.ChartNos.begin(), request.ChartNos.begin() + 4);
  request.SixColumns = false;
  request.Date = QDate(2024, 1, 10);
  request.Workers = 1;
  const TPortfolioScanResult one = RunPortfolioScan(request);
  request.Workers = 8;
  const TPortfolioScanResult eight = RunPortfolioScan(request);
  // The rows are compared in order, so a scan with eight workers must deliver them in the same
  // sequence as one worker, whichever chart is finished first.
  EXPECT_EQ(one.Rows, eight.Rows);
  EXPECT_EQ(one.Failures, eight.Failures);
  ASSERT_FALSE(one.Rows.empty());
  EXPECT_EQ(one.Rows.front(), (QStringList{"A, Inc", "2024-01-10", "Up bar", "Prices"}));
  // The two faulty formulas fail on every chart that opens, each text listed once.
  for (const char* chart : {"A, Inc", "B"})
    EXPECT_EQ(one.Failures.filter(QString("Unable to compute indicator for ") + chart).size(), 2) << chart;
  QStringList unique = one.Failures;
  // removeDuplicates returns how many entries it took out; 0 means that no text was listed twice,
  // although charts recur in the request.
  EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST_F(PortfolioScannerTest, ClosingTheDialogMidScanStopsItWithAPrefix)
{
  for (int i = 0; i < 40; ++i)
    AddChart(root_, portfolio_, QString("A%1").arg(i), "A.txt", 'D');
  TfrmSetStudies dlg(nullptr, 3);
  ASSERT_TRUE(dlg.SelectPortfolio("Small"));
  dlg.SetWorkerCount(1);
  Tick(dlg, false, {"Up bar"});
  dlg.Calendar()->setSelectedDate(QDate(2024, 1, 10));
  const std::vector<QStringList> full = Grid(*dlg.Scan(false));
  // The 40 added charts, "A, Inc" and "B" each have a bar on 2024-01-10 with close 17 above open
  // 16.5, which makes 42 rows. This full run is the yardstick for the interrupted one.
  ASSERT_EQ(full.size(), 42u);

  dlg.show();
  // The timer can fire only if Scan handles events while it works. Rejecting the dialog then stops
  // the scan, which still returns a result window with the rows found so far.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_TRUE(dlg.Scanning());
    dlg.reject();
  });
  const std::vector<QStringList> part = Grid(*dlg.Scan(false));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_LT(part.size(), full.size());
  // The shorter result must match the start of the full one row by row, so stopping leaves no
  // gaps.
  EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin()));
}

TEST_F(PortfolioScannerTest, StudyListAndSixColumnRowsWithReferences)
{
  // No portfolio is selected here; the only one in the store is expected to be chosen already, as
  // the title shows.
  TfrmSetStudies dlg(nullptr, 2);
  EXPECT_EQ(dlg.windowTitle(), "Qv Setup Scanner - Portfolio - [Small]");
  QListWidget* list = dlg.List(false);
  QStringList headers;
  int studies = 0;
  for (int i = 0; i < list->count(); ++i) {
    // The check box tells studies from group headings; studies are also indented by four blanks,
    // headings are not.
    if (list->item(i)->flags() & Qt::ItemIsUserCheckable) {
      ++studies;
      EXPECT_TRUE(list->item(i)->text().startsWith("    "));
    } else {
      headers << list->item(i)->text();
    }
  }
  EXPECT_EQ(headers, (QStringList{"TREND CONTINUATION OR SHORT-TERM BREAKOUT SET-UPS", "TREND REVERSAL SET-UPS",
                                  "TREND CONTINUATION SET-UPS"}));
  EXPECT_EQ(studies, 25);
  // The scan button depends on the ticks: disabled with none, enabled as soon as the studies are
  // ticked.
  EXPECT_FALSE(dlg.ScanButton()->isEnabled());
  dlg.TickAll(true);
  EXPECT_TRUE(dlg.ScanButton()->isEnabled());
  dlg.Calendar()->setSelectedDate(QDate(2024, 2, 8));
  std::unique_ptr<TfrmScanResults> results = dlg.Scan(false);
  ASSERT_EQ(results->Grid()->columnCount(), 6);
  EXPECT_EQ(results->Grid()->horizontalHeaderItem(4)->text(), "High/Buy Ref.");
  // Every row is a daily chart's, with a category of the groups.
  for (const QStringList& row : Grid(*results)) {
    EXPECT_TRUE(row[0] == "A, Inc" || row[0] == "B") << row.join('|').toStdString();
    // B ends on 2024-01-26, so at this date it can only give an N/A row. Such rows are left out of
    // the category check.
    if (row[1] != "N/A")
      EXPECT_TRUE(QStringList({"STB", "TR", "TC"}).contains(row[3])) << row.join('|').toStdString();
  }
}

TEST_F(PortfolioScannerTest, StudiesThatNeedSwingsGetTheWorkersATRSwings)
{
  // The charts of the fixture rise on every bar and have no turning points, so a series that moves
  // both ways is needed for swings to form.
  root_.WriteFile("Data/S.txt", WalkingDays(400));
  TPortfolioScanRequest request;
  request.ChartNos.push_back(AddChart(root_, portfolio_, "S", "S.txt", 'D'));
  for (const TScanListLine& line : BuildStudyScanLines(nullptr))
    if (line.Plan.NeedsSwings)
      request.Items.push_back(line.Plan);
  // Guards the test against passing with nothing to scan, should too few studies be marked as
  // needing swings.
  ASSERT_GE(request.Items.size(), 3u);
  request.Workers = 1;
  int hits = 0;
  // 110 bars lie before the first date, and the 400 bars run until 2025-07-11, so each weekday in
  // the range has a bar.
  for (QDate d(2024, 6, 3); d <= QDate(2025, 6, 30); d = d.addDays(1)) {
    if (d.dayOfWeek() > 5)
      continue;
    request.Date = d;
    const TPortfolioScanResult r = RunPortfolioScan(request);
    EXPECT_TRUE(r.Failures.isEmpty()) << r.Failures.join('\n').toStdString();
    // The comparison adds 1 for each row with a real date, so N/A rows do not count as hits.
    for (const QStringList& row : r.Rows)
      hits += row[1] != "N/A";
  }
  // Without swings these studies find no pivots and so never hit.
  EXPECT_GT(hits, 0);
}

TEST_F(PortfolioScannerTest, ResultWindowExportsQuotedCsvAndPrintsBordersWhenTicked)
{
  TfrmScanResults results;
  results.setWindowTitle("Scan Results - Portfolio - [Small] 2024-01-10");
  // The window is filled by hand, without a scan. The columns come first, since the rows added
  // next have six cells.
  results.SetColumns(StudyScanColumns());
  results.AddRow({"A, Inc", "2024-01-10", "NR", "STB", "12.00", "9.00"});
  results.AddRow({"B", "2024-01-10", "IB/NR", "STB", "13.00", "8.00"});
  EXPECT_EQ(results.Grid()->item(0, 4)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
  const QString csv = root_.FilePath("scan.csv");
  ASSERT_TRUE(results.Export(csv));
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  EXPECT_TRUE(lines[0].startsWith("Chart Name,Date,Setup,Category,High/Buy Ref.,Low/Sell Ref."));
  // Only the name with a comma is quoted; unquoted it would split into two fields. Comparing the
  // start of the line leaves its ending open.
  EXPECT_TRUE(lines[1].startsWith("\"A, Inc\",2024-01-10,NR,STB,12.00,9.00")) << lines[1].toStdString();

  // The box decides the cell frames; the caption titles the page.
  TPrintRecorder recorder(root_.FilePath("unused.pdf"));
  results.PrintTo(recorder);
  // The recorder keeps the texts in the order they are drawn, so the first one has to be the
  // title.
  EXPECT_EQ(recorder.texts.value(0), results.windowTitle());
  EXPECT_TRUE(recorder.texts.contains("A, Inc"));
  for (bool borders : {false, true}) {
    results.BordersBox()->setChecked(borders);
    // The writer is gone at the end of each pass, before the sizes are compared. Both pages hold
    // the same texts, so the frames account for the larger file.
    QPdfWriter pdf(root_.FilePath(borders ? "framed.pdf" : "plain.pdf"));
    results.PrintTo(pdf);
  }
  EXPECT_GT(QFile(root_.FilePath("framed.pdf")).size(), QFile(root_.FilePath("plain.pdf")).size());
}

TEST_F(PortfolioScannerTest, RightClickOpensTheItemsOptions)
{
  TfrmSetStudies dlg(nullptr, 3);
  QListWidget* list = dlg.List(false);
  // Stays -1 if the item is not found, which the assertion below catches before the row is used as
  // an index.
  int row = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == "    Up bar")
      row = i;
  ASSERT_GE(row, 0);
  dlg.show();
  QString title;
  // The request further down opens a modal dialog and does not return until it closes. The timer
  // therefore has to be set first; it fires inside the dialog's event loop, notes the title and
  // presses OK.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TEditFormulaForm*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    title = form->windowTitle();
    form->findChild<QPushButton*>("cmdOk")->click();
  });
  // The handler gets a position and not a row, so the centre of the item's rectangle is passed.
  const QPoint at = list->visualItemRect(list->item(row)).center();
  emit list->customContextMenuRequested(at);
  EXPECT_EQ(title, "Edit");
  // The list row also serves as the index into Lines, so both must keep the same order, headings
  // included. OK without an edit leaves the formula as it was.
  EXPECT_EQ(dlg.Lines(false)[size_t(row)].Plan.FormulaText, "CL > OP");

  // A study opens its options dialog.
  TfrmSetStudies setups(nullptr, 2);
  setups.show();
  QString optionsTitle;
  // Any modal widget is accepted here and its class name noted, to be checked once it has been
  // closed and the request has returned.
  QTimer::singleShot(0, [&] {
    QWidget* form = QApplication::activeModalWidget();
    ASSERT_TRUE(form);
    optionsTitle = form->metaObject()->className();
    form->close();
  });
  QListWidget* studies = setups.List(false);
  int rd = -1;
  for (int i = 0; i < studies->count(); ++i)
    if (studies->item(i)->text().startsWith("    RD "))
      rd = i;
  ASSERT_GE(rd, 0);
  emit studies->customContextMenuRequested(studies->visualItemRect(studies->item(rd)).center());
  EXPECT_EQ(optionsTitle, "TfrmDay");
}
