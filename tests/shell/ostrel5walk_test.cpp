// The portfolio manager's windows driven as a user would, beside the running
// program on the demo installation: a portfolio made from the demo's Data
// folder appears in the open-chart dialog, Save As onto another portfolio's
// name replaces that one, a text file opens through a layout the ASCII dialog
// wrote, and the set-up scanner lists rows for "Scans". With TESS_SHOTS naming
// a folder, each window leaves a picture there.

#include <QCalendarWidget>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/store/chartrec.h"
#include "core/time/datetime.h"
#include "core/widgets/qvgrid.h"
#include "demofixture.h"
#include "portfolio/asciiform.h"
#include "portfolio/porteditform.h"
#include "portfolio/portfolios.h"
#include "portfolio/scanner/setstudiesform.h"
#include "timing/dialogs/newnameform.h"
#include "window/openchartform.h"

namespace {

// Drives the portfolio editor, the ASCII layout dialog and the set-up scanner next to a started
// main window on the demo installation. The tests build these dialogs themselves, and dialogs and
// program meet through what is stored: portfolio records, chart records and the written text
// layout. What one window saves is then read back from the records or through another window.
// SetUp has to finish the start first, since the tests use the main window and its active chart.
class Ostrel5WalkTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QString why;
    if (!demo.MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    demo.Start();
    // A fatal failure in SetUp keeps the test body from running, so a test begins only after the
    // deferred part of the start is done.
    ASSERT_TRUE(Main().DeferredStartDone());
  }

  TTessalineMainForm& Main() { return *demo.windows->Main; }

  static void Snap(QWidget& w, const char* name)
  {
    const QString dir = qEnvironmentVariable("TESS_SHOTS");
    if (dir.isEmpty())
      return;
    TDemoFixture::Settle();
    w.grab().save(dir + '/' + QLatin1String(name) + ".png");
  }

  // Saves the editor's list under the name through the name dialog.
  static void SaveAs(TfrmPortEdit& editor, const QString& name)
  {
    // The timer is set before the click because the name dialog holds up the click until it is
    // answered; the lambda then runs from the event loop while the dialog is open. The name is
    // captured by value, so the lambda does not depend on the caller's string.
    QTimer::singleShot(0, [name] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TfrmNewName*>(top); d && d->isVisible()) {
          d->NameEdit()->setText(name);
          d->OkButton()->click();
          return;
        }
      // Reached when no visible name dialog was found. It marks the test as failed but does not
      // stop it, so the checks after SaveAs still run.
      ADD_FAILURE() << "no name dialog";
    });
    editor.Button(QStringLiteral("cmdSaveAs"))->click();
  }

  static QStringList ChartNames(int32_t portfolioNo)
  {
    QStringList names;
    for (const auto& c : TPortfolioRec::GetCharts(portfolioNo))
      names << c->Name();
    names.sort();
    return names;
  }

  TDemoFixture demo;
};

TEST_F(Ostrel5WalkTest, PortfolioFromTheDataFolderSaveAsOntoAnotherAndTheOpenChartDialog)
{
  const QString data = demo.root.FilePath(QStringLiteral("Data"));
  TfrmPortEdit editor(nullptr, 0);
  editor.SetDataType(DataTypeIndexOf(QStringLiteral("TradeStation - u")));
  editor.SetFolder(data);
  editor.show();
  const int files = editor.AvailableList()->count();
  // More than three files also leaves charts in the list after one is removed further down, so the
  // second save has something to store.
  ASSERT_GT(files, 3);
  editor.Button(QStringLiteral("cmdAddAll"))->click();
  ASSERT_EQ(editor.PortfolioList()->count(), files);
  Snap(editor, "ostrel5-edit");
  SaveAs(editor, QStringLiteral("Walk"));
  // The number found here identifies the portfolio for the rest of the test: the open-chart dialog
  // selects it and the second editor is opened on it.
  const int32_t walk = TPortfolioRec::FindByName(QStringLiteral("Walk"));
  ASSERT_GT(walk, 0);
  EXPECT_EQ(int(ChartNames(walk).size()), files);
  editor.close();

  // The new portfolio and its charts in the program's open-chart dialog.
  {
    TfrmOpenChart dialog(&Main());
    dialog.show();
    TDemoFixture::Settle();
    ASSERT_TRUE(dialog.SelectPortfolio(walk));
    EXPECT_EQ(dialog.ChartRowCount(), files);
    Snap(dialog, "qv4-openchart-walk");
    dialog.reject();
  }

  // Save As onto "demo" (the demo's portfolio, named in another case) replaces
  // it with the listed charts; the edited portfolio stays as stored.
  const int32_t other = TPortfolioRec::FindByName(QStringLiteral("Demo"));
  ASSERT_GT(other, 0);
  TfrmPortEdit second(nullptr, walk);
  second.show();
  ASSERT_EQ(second.PortfolioList()->count(), files);
  second.PortfolioList()->setCurrentRow(0);
  second.PortfolioList()->item(0)->setSelected(true);
  second.Button(QStringLiteral("cmdRemove"))->click();
  ASSERT_EQ(second.PortfolioList()->count(), files - 1);
  QStringList asked;
  // Answers each message box with Yes in the user's place and keeps its text. The lambda refers to
  // the local list, so the former responder must be put back before that list goes out of scope.
  const TMessageBoxResponder before = SetMessageBoxResponder([&asked](const TMessageRequest& r) {
    asked << r.text;
    return mrYes;
  });
  SaveAs(second, QStringLiteral("demo"));
  SetMessageBoxResponder(before);
  // One question in all: the overwrite is asked about once. The number found under "Demo" must be
  // the same as before, so the portfolio was replaced in place and not added beside the old one.
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(TPortfolioRec::FindByName(QStringLiteral("Demo")), other);
  EXPECT_EQ(int(ChartNames(other).size()), files - 1);
  // The row was removed in the editor but saved under the other name, so the portfolio being
  // edited still has its full count.
  EXPECT_EQ(int(ChartNames(walk).size()), files);
  Snap(second, "ostrel5-saveas");
  second.close();
}

TEST_F(Ostrel5WalkTest, TextFileOpensInQv4ThroughTheWrittenLayout)
{
  const QString folder = demo.root.FilePath(QStringLiteral("Data/Text"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QByteArray text = "Symbol Date Close High Low\n";
  QDate day(2024, 1, 1);
  // The day moves on at each pass, also through continue, while i counts weekdays alone. Sixty
  // weekdays from Monday 1 January 2024 are twelve weeks, so the last line is Friday 22 March and
  // day ends on Saturday the 23rd.
  for (int i = 0; i < 60; day = day.addDays(1)) {
    if (day.dayOfWeek() > 5)
      continue;
    // Gives whole closes from 98 to 106: i = 14 gives 100 + 0 - 2 = 98, and i = 6 gives 100 + 6 -
    // 0 = 106.
    const double c = 100 + (i % 7) - (i % 3);
    text += QStringLiteral("ES %1 %2 %3 %4\n")
                .arg(day.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(c)
                .arg(c + 1)
                .arg(c - 1)
                .toLatin1();
    ++i;
  }
  demo.root.WriteFile(QStringLiteral("Data/Text/ES.asc"), text);

  TfrmASCII::SetPleaseWaitMs(0);
  TfrmASCII dialog;
  dialog.SetFolder(folder);
  // Starting from the dialog's own layout keeps its values for the fields not set below.
  TAsciiLayout l = dialog.Layout();
  l.delimiter = "Spaces";
  // Passes over the heading line. The column numbers that follow count from 1, with the symbol in
  // column 1, so the date is column 2.
  l.skip = 1;
  l.date = 2;
  l.close = 3;
  l.high = 4;
  l.low = 5;
  l.dateFormat = "DD/MM/CCYY";
  l.priceFormat = "1/4";
  l.extension = "asc";
  dialog.SetLayout(l);
  dialog.show();
  Snap(dialog, "ostrel5-ascii");
  // The chart record below names a folder and a file but no columns, so the layout has to be
  // written before the chart is opened.
  ASSERT_TRUE(dialog.Save());
  dialog.close();

  TChartRec r;
  r.SetName(QStringLiteral("ES text"));
  r.Type = QChar('D');
  r.Vendor = QStringLiteral("TXT");
  r.Dir = folder;
  r.File = QStringLiteral("ES.asc");
  r.Insert();
  ASSERT_TRUE(Main().ScreenManager()->OpenChartNumber(r.Key(), QChar('D')));
  TDemoFixture::Settle();
  TQvChartBox* box = Main().ActiveChartBox();
  ASSERT_TRUE(box && box->Chart());
  EXPECT_EQ(box->Chart()->GetName(), QStringLiteral("ES text"));
  ASSERT_EQ(box->Chart()->BarCount(), 60);
  // Bars are numbered from 1, so bar 60 is the last. The loop left day one past the last date
  // written, hence the step back to 22 March.
  EXPECT_EQ(box->Chart()->Bar(60).Date, QDateToDateTime(day.addDays(-1)));
  Snap(Main(), "qv4-text-chart");
}

TEST_F(Ostrel5WalkTest, SetupScannerListsRowsForScans)
{
  const TChart* daily = Main().ActiveChartBox()->Chart();
  // Takes the scan date from the last bar of the open daily chart, so the date follows the demo's
  // data instead of being fixed here.
  const QDate last = DateTimeToQDate(daily->Bar(daily->BarCount()).Date);
  TfrmSetStudies dlg(nullptr, 2);
  dlg.show();
  ASSERT_TRUE(dlg.SelectPortfolio(QStringLiteral("Scans")));
  QListWidget* list = dlg.List(false);
  // Rows without the checkable flag are left alone; the others are ticked so that the scan has
  // studies to run.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
      list->item(i)->setCheckState(Qt::Checked);
  dlg.Calendar()->setSelectedDate(last);
  Snap(dlg, "ostrel5-setupscanner");
  // The caller owns the results window, which lives until the end of the test. Its rows are read
  // before it is shown.
  std::unique_ptr<TfrmScanResults> results = dlg.Scan(false);
  ASSERT_TRUE(results);
  const std::vector<QStringList> rows = results->Grid()->Rows(false);
  ASSERT_FALSE(rows.empty());
  // value(0) gives an empty string for a row without cells, so such a row fails the check instead
  // of reading out of range.
  for (const QStringList& row : rows)
    EXPECT_TRUE(row.value(0).startsWith(QStringLiteral("Scan "))) << row.join(',').toStdString();
  results->show();
  Snap(*results, "ostrel5-scanresults");
}

}  // namespace
