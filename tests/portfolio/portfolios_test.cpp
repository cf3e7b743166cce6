/*
 * Tests the portfolio side of the program against a real store and real files in a temporary root:
 * numbering of charts, saving and deleting portfolios, text file layouts, the editor and the
 * start-up modes. Small helpers write a price file, insert a portfolio and build chart records
 * that are not yet stored. The tests pass those records to the store functions as raw pointers and
 * keep ownership, reading the keys back afterwards. Dialogs run without a user: message boxes are
 * answered by a responder, which is put back afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "core/files/directories.h"

#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "core/store/recordstore.h"
#include "core/store/swingsrec.h"
#include "platform/dataset.h"
#include "portfolio/asciiform.h"
#include "portfolio/asciilayout.h"
#include "portfolio/porteditform.h"
#include "portfolio/portfolios.h"
#include "portfolio/portforms.h"
#include "portfolio/portmanform.h"
#include "support/testsupport.h"

namespace {

// A daily text price file of a few weekdays.
void WritePriceFile(const TTempRoot& root, const QString& rel)
{
  QByteArray text = "Date,Open,High,Low,Close\n";
  // 1 January 2024 is a Monday, so the 6th and 7th are skipped and the file has seven bars. The
  // day is padded to two digits, as in 2024-01-02.
  for (int d = 1; d <= 9; ++d)
    if (QDate(2024, 1, d).dayOfWeek() <= 5)
      text += QStringLiteral("2024-01-%1,10,12,9,11\n").arg(d, 2, 10, QLatin1Char('0')).toUtf8();
  root.WriteFile(rel, text);
}

// Returns the number read from the record after the insert; the charts of the portfolio are stored
// and looked up by it.
int32_t AddPortfolio(const QString& name)
{
  TPortfolioRec r;
  r.SetName(name);
  r.Insert();
  return r.Key();
}

// Builds a record in memory only. A file name that does not exist is accepted here, which lets a
// test see how the store functions treat it.
std::unique_ptr<TChartRec> TextChart(const TTempRoot& root, const QString& name, const QString& file)
{
  auto c = std::make_unique<TChartRec>();
  c->SetName(name);
  c->Vendor = "QVI";
  c->Dir = root.Path() + "Data/";
  c->File = file;
  return c;
}

// Names are sorted so that comparisons do not depend on the order in which the store returns the
// charts.
QStringList ChartNames(int32_t portfolioNo)
{
  QStringList names;
  for (const auto& c : TPortfolioRec::GetCharts(portfolioNo))
    names << c->Name();
  names.sort();
  return names;
}

}  // namespace

TEST(PortfolioManager, ModeFromTheCommandLine)
{
  // The mode word counts only in capitals and as the second argument after the program name:
  // "scan" and a lone "ALERTSCAN" both fall back to the portfolio window, while a further argument
  // changes nothing.
  struct Case { QStringList args; int mode; };
  const Case cases[] = {
      {{"Ostrel5", "1234", "SCAN"}, pmmSetupScan},  {{"Ostrel5", "1234", "scan"}, pmmPortfolios},
      {{"Ostrel5", "1234", "ALERTSCAN"}, pmmAlertScan}, {{"Ostrel5", "ALERTSCAN"}, pmmPortfolios},
      {{"Ostrel5", "1234", "SCAN", "debug"}, pmmSetupScan}, {{"Ostrel5"}, pmmPortfolios},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PortManModeFromArguments(c.args), c.mode) << c.args.join(' ').toStdString();
  EXPECT_EQ(PortfolioCaption("  Metals "), "Portfolio - [Metals]");
}

TEST(PortfolioManager, CounterIsRaisedToTheHighestChartAtStartNeverLowered)
{
  TTempRoot root;
  WritePriceFile(root, "Data/A.txt");
  TChartRec c = *TextChart(root, "A", "A.txt");
  c.Insert();
  {
    // The number is changed behind the counter's back. The block ends the session before the main
    // window below works on the same store.
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kChartsTable);
    s.Exec("UPDATE " + s.QualifiedName(kChartsTable) + " SET ChartNo = 812");
  }
  // 500 is below the highest chart, 812, so creating the main window must raise the counter to
  // 812. The 900 set afterwards is above it and must survive a second start.
  SetChartCounter(500);
  TfrmPortMan main({"Ostrel5"});
  EXPECT_EQ(GetChartCounter(), 812);
  SetChartCounter(900);
  TfrmPortMan again({"Ostrel5"});
  EXPECT_EQ(GetChartCounter(), 900);

  // The next chart gets 813 and the counter follows.
  const int32_t p = AddPortfolio("P");
  auto next = TextChart(root, "B", "A.txt");
  QStringList failures;
  AddChartsToStore({next.get()}, p, failures);
  EXPECT_TRUE(failures.isEmpty());
  // The expected number is one above the highest stored chart, 812 + 1, and not one above the
  // counter, which must still read 900.
  EXPECT_EQ(next->Key(), 813);
  EXPECT_EQ(next->Type, QChar('D'));
  EXPECT_EQ(GetChartCounter(), 900);
}

TEST(PortfolioRecords, DeleteRemovesChartsWithTheirSwingsAndHistograms)
{
  TTempRoot root;
  WritePriceFile(root, "Data/A.txt");
  const int32_t keep = AddPortfolio("Keep");
  const int32_t gone = AddPortfolio("Gone");
  QStringList failures;
  auto a = TextChart(root, "A", "A.txt"), b = TextChart(root, "B", "A.txt"), k = TextChart(root, "K", "A.txt");
  AddChartsToStore({a.get(), b.get()}, gone, failures);
  AddChartsToStore({k.get()}, keep, failures);
  ASSERT_TRUE(failures.isEmpty());
  {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kSwingsTable);
    OpenStoreTable(s, kPivotsTable);
    OpenHistogramTables(s);
    // A and K each get one swing set, one pivot and one histogram, all numbered like the chart, so
    // the chart's key also finds its pivots. K lies in the other portfolio and shows that nothing
    // beyond "Gone" is touched.
    for (int32_t chart : {a->Key(), k->Key()}) {
      s.Exec(QStringLiteral("INSERT INTO %1 (SwingsNo, Name, ChartNo) VALUES (%2, 's', %2)")
                 .arg(s.QualifiedName(kSwingsTable)).arg(chart));
      s.Exec(QStringLiteral("INSERT INTO %1 (SwingsNo, Price) VALUES (%2, 1)").arg(s.QualifiedName(kPivotsTable)).arg(chart));
      s.Exec(QStringLiteral("INSERT INTO %1 (HistogramNumber, Name, ChartNo, ReportType) VALUES (%2, 'h', %2, 0)")
                 .arg(s.QualifiedName(kHistogramsTable)).arg(chart));
    }
  }
  TQvPortfolio portfolio(gone, "Gone");
  // The responder answers yes for both Delete calls below. The earlier one is kept and put back
  // once they are done.
  auto previous = SetMessageBoxResponder([](const TMessageRequest& r) {
    EXPECT_TRUE(r.text.startsWith("Do you want to delete the portfolio \"Gone\""));
    return mrYes;
  });
  // A step failing once A's swing sets and histograms are deleted undoes it all.
  SetPortfolioDeleteStepHook([&](int32_t chartNo) {
    if (chartNo == a->Key())
      throw std::runtime_error("disk full");
  });
  EXPECT_THROW(portfolio.Delete(), std::runtime_error);
  // The hook has to be cleared before the second Delete, which would otherwise fail in the same
  // way; it also refers to locals of this test.
  SetPortfolioDeleteStepHook(nullptr);
  EXPECT_EQ(ChartNames(gone), (QStringList{"A", "B"}));
  // The name is stored as "Gone" and found as "gone", so the lookup ignores case; 0 is the answer
  // when no portfolio has the name.
  EXPECT_EQ(TPortfolioRec::FindByName("gone"), gone);
  EXPECT_EQ(CountChartSwingSets(a->Key()), 1);
  // 0 is the report type inserted above, so the histogram is back. Without a histogram the answer
  // is -1, as expected for A after the real deletion.
  EXPECT_EQ(HistogramReportType(a->Key()), 0);
  {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPivotsTable);
    TDataSet pivots(s, kPivotsTable);
    pivots.SetFilter("SwingsNo", a->Key());
    pivots.Open();
    EXPECT_EQ(pivots.RecordCount(), 1);
  }

  // The same object is used again, so a failed deletion must leave it able to make a second
  // attempt.
  EXPECT_TRUE(portfolio.Delete());
  SetMessageBoxResponder(previous);
  EXPECT_TRUE(ChartNames(gone).isEmpty());
  EXPECT_EQ(ChartNames(keep), QStringList{"K"});
  EXPECT_EQ(TPortfolioRec::FindByName("gone"), 0);
  EXPECT_EQ(CountChartSwingSets(a->Key()), 0);
  EXPECT_EQ(CountChartSwingSets(k->Key()), 1);
  EXPECT_EQ(HistogramReportType(a->Key()), -1);
  EXPECT_EQ(HistogramReportType(k->Key()), 0);
}

TEST(PortfolioRecords, SaveRemovesKeepsAndAddsAndListsAnUnreadableChartOnce)
{
  TTempRoot root;
  WritePriceFile(root, "Data/A.txt");
  const int32_t p = AddPortfolio("P");
  QStringList failures;
  auto a = TextChart(root, "A", "A.txt"), b = TextChart(root, "B", "A.txt");
  AddChartsToStore({a.get(), b.get()}, p, failures);
  // Key and counter are noted before the save, so that the numbers expected below can be given
  // relative to them.
  const int32_t aNo = a->Key(), counter = GetChartCounter();

  auto c = TextChart(root, "C", "A.txt");
  auto bad1 = TextChart(root, "Bad", "missing.txt"), bad2 = TextChart(root, "Bad", "missing.txt");
  // The list passed is the whole wanted content: A is in it and stays, B is not and goes, C is
  // new. The two bad records share a name and give a single message.
  SavePortfolioCharts(p, {a.get(), c.get(), bad1.get(), bad2.get()}, failures);
  EXPECT_EQ(ChartNames(p), (QStringList{"A", "C"}));
  EXPECT_EQ(failures, QStringList{"Unable to add chart: Bad"});
  EXPECT_EQ(TPortfolioRec::GetCharts(p).front()->Key(), aNo);  // kept under its number
  EXPECT_EQ(c->Key(), counter + 1);                             // the bad charts took none
  EXPECT_EQ(GetChartCounter(), counter + 1);
  // B's number is never given again.
  auto d = TextChart(root, "D", "A.txt");
  AddChartsToStore({d.get()}, p, failures);
  EXPECT_EQ(d->Key(), counter + 2);
}

TEST(PortfolioRecords, SaveAsOntoNewOwnAndOtherNames)
{
  struct Case { const char* target; bool fromNew; int expectOwnCharts; };
  // own portfolio "Mine" holds M1, M2; "Other" holds O1; the list holds L1.
  const Case cases[] = {{"Fresh", false, 2}, {"Mine", false, 1}, {"oTHER", false, 2}, {"Other", true, 2}};
  // Each target gets a new root, so a portfolio overwritten in one case cannot affect the next.
  for (const Case& c : cases) {
    TTempRoot root;
    WritePriceFile(root, "Data/A.txt");
    const int32_t mine = AddPortfolio("Mine"), other = AddPortfolio("Other");
    QStringList failures;
    auto m1 = TextChart(root, "M1", "A.txt"), m2 = TextChart(root, "M2", "A.txt"), o1 = TextChart(root, "O1", "A.txt");
    AddChartsToStore({m1.get(), m2.get()}, mine, failures);
    AddChartsToStore({o1.get()}, other, failures);
    auto l1 = TextChart(root, "L1", "A.txt");
    // Saving onto an existing name replaces that portfolio's charts and keeps its number, and
    // "oTHER" must reach "Other". The list holds only L1, so saving onto "Mine" drops M1 and M2.
    const int32_t number = SavePortfolioAs(c.target, {l1.get()}, failures);
    SCOPED_TRACE(c.target);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_GT(number, 0);
    EXPECT_EQ(ChartNames(number), QStringList{"L1"});
    if (QString(c.target).compare("Mine", Qt::CaseInsensitive) != 0)
      EXPECT_EQ(ChartNames(mine), (QStringList{"M1", "M2"}));
    if (QString(c.target).compare("Other", Qt::CaseInsensitive) == 0)
      EXPECT_EQ(number, other);
    // A new name takes the next free number, here one above "Other", which was inserted last.
    if (QString(c.target) == "Fresh")
      EXPECT_EQ(number, other + 1);
    // No chart row is ever written under portfolio 0.
    EXPECT_TRUE(TPortfolioRec::GetCharts(0).empty());
  }
}

TEST(AsciiLayout, LinesRoundTripEveryMapping)
{
  TAsciiLayout l;
  l.delimiter = "Comma";
  l.date = 1;
  l.dateFormat = "MM/DD/CCYY";
  l.timeFormat = "HH:MM";
  l.priceFormat = "1/32";
  const QStringList lines = AsciiLayoutLines(l);
  ASSERT_EQ(lines.size(), 14);
  EXPECT_EQ(lines[0], "delimit  = ,");
  EXPECT_EQ(lines[2], "dt       = 1");
  // Slashes and colons are written as underscores: MM/DD/CCYY becomes MM_DD_CCYY and HH:MM becomes
  // HH_MM. The loops below check that parsing turns them back.
  EXPECT_EQ(lines[10], "dtformat = MM_DD_CCYY");
  EXPECT_EQ(lines[11], "tiformat = HH_MM");
  // Fractions are coded as the negative power of two: 1/32 is 2^-5 and gives -5, as 1/4 gives -2
  // in the test that opens a text file.
  EXPECT_EQ(lines[13], "cf       = -5");
  // Each name offered must survive the way to its stored form and back, or a saved layout would
  // reopen with a different choice.
  for (const QString& d : AsciiDelimiterNames())
    EXPECT_EQ(DelimiterName(DelimiterChar(d)), d);
  for (const QString& p : AsciiPriceFormatNames())
    EXPECT_EQ(PriceFormatName(PriceFormatCode(p)), p);
  for (const QString& f : AsciiDateFormats()) {
    TAsciiLayout x;
    x.dateFormat = f;
    EXPECT_EQ(ParseAsciiLayout(AsciiLayoutLines(x)).dateFormat, f);
  }
  for (const QString& f : AsciiTimeFormats()) {
    TAsciiLayout x;
    x.timeFormat = f;
    EXPECT_EQ(ParseAsciiLayout(AsciiLayoutLines(x)).timeFormat, f);
  }
  // Unknown input falls back to a default and raises no error: spaces for the delimiter, four
  // decimals for the price format in both directions.
  EXPECT_EQ(DelimiterName("x"), "Spaces");
  EXPECT_EQ(PriceFormatName(77), "0.0000");
  EXPECT_EQ(PriceFormatCode("nope"), 4);
  // Blanks around the key and the value do not matter, so lines need not have the column alignment
  // that AsciiLayoutLines writes.
  for (const char* line : {"dt=7", "dt   =    7", "  dt = 7  "})
    EXPECT_EQ(ParseAsciiLayout({line}).date, 7) << line;
}

TEST(AsciiLayout, LookupOrderAndSingleAgainstGroupSaves)
{
  TTempRoot root;
  QDir().mkpath(root.FilePath("Data/Sub"));
  const QString sub = root.FilePath("Data/Sub");
  // The layouts are added from the weakest to the strongest: root, parent folder, the file's
  // folder, then the file's own name. Each new one must win over those already there, and with
  // none at all the answer is empty. The differing dt values later show which file a save has
  // changed.
  EXPECT_EQ(FindLayoutFile(sub, "ES", root.Path()), QString());
  root.WriteFile("txtinfo.inf", "dt = 1\n");
  EXPECT_EQ(FindLayoutFile(sub, "ES", root.Path()), root.FilePath("txtinfo.inf"));
  root.WriteFile("Data/txtinfo.inf", "dt = 2\n");
  EXPECT_EQ(FindLayoutFile(sub, "ES", root.Path()), root.FilePath("Data/txtinfo.inf"));
  root.WriteFile("Data/Sub/txtinfo.inf", "dt = 3\n");
  EXPECT_EQ(FindLayoutFile(sub, "ES", root.Path()), root.FilePath("Data/Sub/txtinfo.inf"));
  root.WriteFile("Data/Sub/ES.inf", "dt = 4\n");
  EXPECT_EQ(FindLayoutFile(sub, "ES", root.Path()), root.FilePath("Data/Sub/ES.inf"));

  // Through the dialog: a single-file save leaves the root's fallback alone.
  root.WriteFile("Data/Sub/ES.asc", "1,2,3\n");
  // The setting is static, so it stays at 0 for dialogs created later in this process.
  TfrmASCII::SetPleaseWaitMs(0);
  TfrmASCII dialog;
  dialog.SetFolder(sub);
  dialog.SetSingleFile(true);
  dialog.SelectFile("ES.asc");
  TAsciiLayout l = dialog.Layout();
  l.date = 9;
  l.extension = "asc";
  dialog.SetLayout(l);
  dialog.SelectFile("ES.asc");
  ASSERT_TRUE(dialog.Save());
  auto readDate = [&](const QString& rel) {
    QFile f(root.FilePath(rel));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return ParseAsciiLayout(QString::fromUtf8(f.readAll()).split('\n')).date;
  };
  // The single save turns dt in ES.inf from 4 into 9, while the root file still has its 1.
  EXPECT_EQ(readDate("Data/Sub/ES.inf"), 9);
  EXPECT_EQ(readDate("txtinfo.inf"), 1);
  dialog.SetSingleFile(false);
  ASSERT_TRUE(dialog.Save());
  // A group save writes the folder's layout, 3 to 9, and the root's as well, 1 to 9, so folders
  // without a layout of their own pick it up.
  EXPECT_EQ(readDate("Data/Sub/txtinfo.inf"), 9);
  EXPECT_EQ(readDate("txtinfo.inf"), 9);
}

TEST(AsciiLayout, TextFileOpensThroughTheLayoutTheDialogWrites)
{
  TTempRoot root;
  root.WriteFile("Data/Sub/ES.asc", "Symbol Date Close High Low\nES 07/03/2024 11 12 10\nES 08/03/2024 12 13 11\n");
  const QString sub = root.FilePath("Data/Sub");
  TBarList before;
  // Without a layout the same call that later gives two bars must give none, which proves that the
  // dialog's file makes the difference.
  EXPECT_LE(ReadDataFile(before, sub, "ES.asc", 100, 0.0, 0, "TXT"), 0);

  TfrmASCII::SetPleaseWaitMs(0);
  TfrmASCII dialog;
  dialog.SetFolder(sub);
  TAsciiLayout l = dialog.Layout();
  l.delimiter = "Spaces";
  // One heading line is skipped. Columns count from 1, and the symbol in column 1 is left
  // unmapped.
  l.skip = 1;
  l.date = 2;
  l.close = 3;
  l.high = 4;
  l.low = 5;
  l.dateFormat = "DD/MM/CCYY";
  l.priceFormat = "1/4";
  l.extension = "asc";
  dialog.SetLayout(l);
  ASSERT_TRUE(dialog.Save());
  TBarList bars;
  ASSERT_EQ(ReadDataFile(bars, sub, "ES.asc", 100, 0.0, 0, "TXT"), 2);
  // Bars count from 1, so bar 2 is the last row. 08/03/2024 read day first is 8 March; month first
  // would make it 3 August.
  EXPECT_EQ(bars.Bar(2).Date, EncodeDate(2024, 3, 8));
  EXPECT_EQ(bars.Bar(2).Close, 12.0f);
  EXPECT_EQ(bars.Bar(2).High, 13.0f);
  // The row is 12 13 11 for close, high and low; with no open mapped, the open equals the close.
  EXPECT_EQ(bars.Bar(2).Open, 12.0f);  // no open column
  EXPECT_EQ(bars.PriceFormat(), -2);
}

TEST(PortfolioEditor, ButtonStatesAndTheCloseQuestion)
{
  TTempRoot root;
  WritePriceFile(root, "Data/A.txt");
  WritePriceFile(root, "Data/B.txt");
  // The defaults must be in the ini file before the editor is created, since its list of available
  // files is checked right after construction.
  WriteIniString(QvIniName(), "Portfolio", "DefaultType", "TradeStation - u");
  WriteIniString(QvIniName(), "Portfolio", "DefaultDir", root.FilePath("Data"));
  TfrmPortEdit editor(nullptr, 0);
  EXPECT_EQ(editor.windowTitle(), "New Portfolio");
  EXPECT_EQ(editor.AvailableList()->count(), 2);
  EXPECT_FALSE(editor.Button("cmdSave")->isEnabled());
  EXPECT_FALSE(editor.Button("cmdSaveAs")->isEnabled());
  editor.Button("cmdAddAll")->click();
  EXPECT_EQ(editor.PortfolioList()->count(), 2);
  EXPECT_TRUE(editor.Button("cmdSaveAs")->isEnabled());
  EXPECT_FALSE(editor.Button("cmdSave")->isEnabled());  // new: only Save As stores it
  int asked = 0;
  auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    ++asked;
    EXPECT_EQ(r.text, "Portfolio has changed.\r\nDo you still want to quit?");
    return mrNo;
  });
  editor.show();
  // The click runs the close handler before it returns, so the count can be checked at once. The
  // answer no must keep the window open, which is why it is shown first.
  editor.Button("cmdClose")->click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(editor.isVisible());
  SetMessageBoxResponder(previous);
  // An unreadable stored folder falls back to the home folder.
  EXPECT_EQ(ReadableFolderOr("c:\\"), QDir::homePath() + "/");
}

TEST(PortfolioManager, SetupScanModeShowsTheScannerAndEndsWithIt)
{
  TTempRoot root;
  AddPortfolio("Scans");
  std::unique_ptr<TfrmPortMan> main = StartOstrel5({"Ostrel5", "1234", "SCAN"});
  bool ended = false;
  // The connection is made before events are processed again, so the signal sent when the scanner
  // closes cannot be missed.
  QObject::connect(main.get(), &TfrmPortMan::Ended, [&] { ended = true; });
  EXPECT_FALSE(main->isVisible());
  // The timer fires once the waiting macro below runs the event loop. A failing ASSERT in here
  // leaves only the lambda; the scanner then stays open and the wait runs out after five seconds.
  QTimer::singleShot(200, [&] {
    ASSERT_TRUE(main->Scanner());
    EXPECT_TRUE(main->Scanner()->isVisible());
    EXPECT_EQ(main->Scanner()->windowTitle(), "Qv Setup Scanner - Portfolio - [Scans]");
    main->Scanner()->reject();
  });
  QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
  EXPECT_FALSE(main->isVisible());
}
