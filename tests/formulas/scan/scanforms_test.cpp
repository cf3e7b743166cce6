/*
 * Drives the three scan forms as a user would, by setting boxes and clicking buttons, and reads
 * the results back from the grid and the exported files. The fixture fills a portfolio with
 * sixteen generated charts; a click starts form.Run, and WaitFor turns the event loop until that
 * run has finished, so grid and buttons may be read only after it. TOwner records the messages
 * that ask for a chart to be opened, and TFakeWorkspace plays the open chart windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "core/widgets/postedmessage.h"
#include "core/widgets/qvgrid.h"
#include "formulas/scan/excelpaste.h"
#include "formulas/scanforms.h"
#include "platform/dataset.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

// Must be called before the click that opens the dialog: the timer fires once an event loop turns,
// which then is the dialog's own. It answers the first visible dialog of type T and fails the test
// if there is none.
template <class T>
void Answer(std::function<void(T*)> answer)
{
  QTimer::singleShot(0, [answer] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) {
        answer(d);
        return;
      }
    ADD_FAILURE() << "no dialog";
  });
}

// Notes the open-chart messages posted to it.
class TOwner : public QWidget {
public:
  // Chart number and swing degree, as carried by the two message parameters.
  std::vector<std::pair<intptr_t, intptr_t>> opened;
  bool event(QEvent* e) override
  {
    // The cast below is valid only for a posted message, so the number is tested first. Messages
    // arrive when events are processed, which is why the tests call processEvents before reading
    // opened.
    if (PostedMessageNumber(e) == 1028) {
      const auto* m = static_cast<const TPostedMessage*>(e);
      opened.emplace_back(m->WParam(), m->LParam());
      return true;
    }
    return QWidget::event(e);
  }
};

class TFakeWorkspace : public TScanWorkspace {
public:
  struct TWindow {
    QString id;
    std::unique_ptr<TChart> chart;
    bool closed = false;
  };
  std::vector<TWindow> windows;
  QStringList shown;

  // Lists closed windows as well, while CopyChart and ShowChart refuse them. A test can so offer a
  // window in the list that is gone when the scan or a click reaches for it.
  std::vector<std::pair<QString, QString>> OpenCharts() const override
  {
    std::vector<std::pair<QString, QString>> list;
    for (const TWindow& w : windows)
      list.emplace_back(w.id, w.chart->GetName());
    return list;
  }
  std::unique_ptr<TChart> CopyChart(const QString& id) const override
  {
    for (const TWindow& w : windows)
      if (w.id == id && !w.closed)
        return TChart::CreateCopy(*w.chart);
    return nullptr;
  }
  bool ShowChart(const QString& id) override
  {
    for (const TWindow& w : windows)
      if (w.id == id && !w.closed) {
        // Only a window that is still open is noted, so shown counts the successful calls.
        shown << id;
        return true;
      }
    return false;
  }
};

class ScanFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    {
      // The inner block ends the data set and the session before the chart records below are
      // inserted.
      TDbSession session(GetDbDir());
      OpenStoreTable(session, kPortfoliosTable);
      OpenStoreTable(session, kSwingsTable);
      TDataSet ds(session, kPortfoliosTable);
      ds.Open();
      ds.Append();
      ds.SetFieldValue(QStringLiteral("PortfolioNo"), 2);
      ds.SetFieldValue(QStringLiteral("Name"), QStringLiteral("Scans"));
      ds.Post();
    }
    for (int i = 0; i < 16; ++i) {
      TPriceGenOptions o;
      // Each chart has its own fixed seed, so the prices differ between charts but are the same on
      // each run.
      o.seed = uint64_t(40 + i);
      o.bars = 1500;
      const QString file = QStringLiteral("s%1.csv").arg(i);
      ASSERT_TRUE(WritePriceFile(o, root_.FilePath(file).toStdString()));
      TChartRec r;
      r.SetName(QStringLiteral("S%1").arg(i));
      r.Type = QChar('D');
      r.PortfolioNo = 2;
      r.Vendor = QStringLiteral("QVI");
      r.Dir = root_.Path();
      r.File = file;
      r.Insert();
      charts_.push_back(r.Key());
    }
  }

  static void WaitFor(TScanRun* run)
  {
    // A run that has already ended will not send Finished again, and waiting for it would last the
    // full minute and fail.
    if (run->IsRunning()) {
      QSignalSpy done(run, &TScanRun::Finished);
      ASSERT_TRUE(done.wait(60000));
    }
  }

  TTempRoot root_;
  TLogCapture log_;
  std::vector<int32_t> charts_;
};

TEST_F(ScanFormTest, WaveScanByPortfolioClickOpensAndStopKeepsExportOff)
{
  TOwner owner;
  TWaveScanForm form(nullptr, &owner);
  form.show();
  ASSERT_TRUE(form.ByPortfolio->isChecked());
  ASSERT_EQ(form.ChartList->count(), 16);
  for (QCheckBox* b : form.Sw)
    b->setChecked(true);
  form.PriceBox->setChecked(false);
  EXPECT_FALSE(form.ScanButton->isEnabled());   // neither price nor time
  form.PriceBox->setChecked(true);
  ASSERT_TRUE(form.ScanButton->isEnabled());
  form.ScanButton->click();
  EXPECT_FALSE(form.ScanButton->isEnabled());
  EXPECT_TRUE(form.StopButton->isEnabled());
  WaitFor(form.Run);
  EXPECT_TRUE(form.ScanButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  ASSERT_GT(form.Grid->rowCount(), 0);
  EXPECT_TRUE(form.ExportButton->isEnabled());
  EXPECT_TRUE(form.Grid->isColumnHidden(12));
  EXPECT_TRUE(form.Grid->isColumnHidden(13));
  // The hidden columns 12 and 13 hold the chart number and the degree, the two values a click on
  // the row must post to the owner.
  const int32_t no = form.Grid->Cell(0, 12).toInt();
  const int32_t degree = form.Grid->Cell(0, 13).toInt();
  emit form.Grid->cellClicked(0, 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(owner.opened.size(), 1u);
  EXPECT_EQ(owner.opened[0], std::make_pair(intptr_t(no), intptr_t(degree)));

  // Export writes the twelve shown columns: no chart number, no degree.
  const QString csv = GetExportDir() + QStringLiteral("/wave.csv");
  Answer<QFileDialog>([csv](QFileDialog* d) {
    d->selectFile(csv);
    QMetaObject::invokeMethod(d, "accept");
  });
  form.ExportButton->click();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // One line more than the grid has rows, for the headings.
  ASSERT_EQ(lines.size(), form.Grid->rowCount() + 1);
  EXPECT_EQ(lines[0], QStringLiteral("Chart,Bar Pattern,P/T,Swing,Date,W2,W3,W4,W5,WC,Gart,Btrfly"));
  QStringList first;
  for (int c = 0; c < 12; ++c)
    first << form.Grid->Cell(0, c);
  EXPECT_EQ(lines[1], first.join(QLatin1Char(',')));

  // No events are processed between the two clicks, so Stop follows directly on the start. A
  // stopped run enables Scan again but leaves Export off, unlike the full run above.
  form.Run->SetWorkerCount(1);
  form.ScanButton->click();
  form.StopButton->click();
  WaitFor(form.Run);
  EXPECT_FALSE(form.ExportButton->isEnabled());
  EXPECT_TRUE(form.ScanButton->isEnabled());
}

TEST_F(ScanFormTest, WaveScanByWorkspaceRunsPastAShortChartAndAClosedWindow)
{
  TFakeWorkspace ws;
  // S1 gives rows, S0 is cut to three bars, S2's window closes.
  for (int i : {0, 1, 2}) {
    TLoadRequest r;
    r.loadMode = 1;
    // Three bars are too few for any swing, so S0 is loaded and scanned but adds no row.
    r.loadCount = i == 0 ? 3 : 15700;
    bool ok = false;
    ws.windows.push_back({QStringLiteral("w%1").arg(i), TChart::CreateFromRecord(charts_[size_t(i)], ok, r)});
    ASSERT_TRUE(ok);
  }
  ws.windows[2].closed = true;   // closed after the list was made
  TOwner owner;
  TWaveScanForm form(&ws, &owner);
  form.show();
  form.ByWorkspace->setChecked(true);
  for (QCheckBox* b : form.Sw)
    b->setChecked(true);
  ASSERT_TRUE(form.ScanButton->isEnabled());
  form.ScanButton->click();
  WaitFor(form.Run);
  ASSERT_GT(form.Grid->rowCount(), 0);
  EXPECT_TRUE(form.ExportButton->isEnabled());   // the run ended, not stopped
  // S0 and S2 come before and after S1 in the list; rows from S1 alone show that neither of them
  // ended the run.
  for (int r = 0; r < form.Grid->rowCount(); ++r)
    EXPECT_EQ(form.Grid->Cell(r, 0), QStringLiteral("S1"));
  form.ClickRow(0);
  EXPECT_EQ(ws.shown, QStringList{QStringLiteral("w1")});
  // The row still names window w1, but ShowChart now returns false. The click must then do
  // nothing: no second entry in shown and no message to the owner.
  ws.windows[1].closed = true;
  form.ClickRow(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(ws.shown.size(), 1);
  EXPECT_TRUE(owner.opened.empty());
}

TEST_F(ScanFormTest, RocScanExportsAndStandardThatFailsLeavesCellsWhite)
{
  TOwner owner;
  TRocAndQvOscScanForm form(&owner);
  form.show();
  ASSERT_TRUE(form.SelectPortfolio(2));
  ASSERT_EQ(form.ChartList->count(), 16);
  form.Osc[0].used->setChecked(true);
  bool ok = false;
  const auto last = TChart::CreateFromRecord(charts_[1], ok, LastBars(15700));
  ASSERT_TRUE(ok);
  // Scans on the date of a last bar, so that the first rate has a bar to start from.
  form.ScanDate->setDate(DateTimeToQDate(last->LastBar().Date));
  // Chart S0 as standard, then its file goes away.
  form.ChartList->setCurrentRow(0);
  form.SelectStandard->click();
  ASSERT_EQ(form.StandardChart(), charts_[0]);
  // The form keeps S0 as its standard by number and finds the file missing only when the scan
  // opens it.
  QFile::remove(root_.FilePath(QStringLiteral("s0.csv")));
  form.ScanButton->click();
  WaitFor(form.Run);
  // Sixteen charts less S0, and no row for the standard either, so S1 comes first.
  ASSERT_EQ(form.Grid->rowCount(), 15);
  EXPECT_TRUE(log_.Contains(QStringLiteral("Unable to open chart #%1").arg(charts_[0])));
  EXPECT_EQ(form.Grid->Cell(0, 0), QStringLiteral("S1"));
  EXPECT_TRUE(form.Grid->Cell(0, 4).endsWith(QLatin1Char('%')));
  // Column 4 is the first rate. It has a value, but without a standard it gets neither green nor
  // red.
  EXPECT_EQ(form.Grid->item(0, 4)->background().color(), QColor(Qt::white));
  EXPECT_TRUE(form.HtmlButton->isEnabled());

  const QString csv = GetExportDir() + QStringLiteral("/roc.csv");
  Answer<QFileDialog>([csv](QFileDialog* d) {
    d->selectFile(csv);
    QMetaObject::invokeMethod(d, "accept");
  });
  form.ExportButton->click();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith(",,Weekly Osc,Daily Osc,1 Weeks"));

  // The workbook: silver header and names, cells read back.
  QUrl opened;
  // Catches the address of the workbook instead of opening it. The lambda refers to the local
  // variable opened, so the opener is reset right after the click.
  SetSpreadsheetOpener([&](const QUrl& u) { opened = u; });
  form.ExcelButton->click();
  SetSpreadsheetOpener({});
  ASSERT_TRUE(opened.isLocalFile());
  QProcess py;
  // Needs Python with openpyxl. The headings take sheet row 1, so grid row 0 is sheet row 2 and
  // grid column 4 is column E.
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import openpyxl,sys\n"
                           "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                           "print(ws['A2'].value, ws['A1'].fill.fgColor.rgb, ws['B2'].fill.fgColor.rgb,"
                           " ws['E2'].font.b, ws['E2'].font.color.rgb, ws['E1'].value)"),
            opened.toLocalFile()});
  ASSERT_TRUE(py.waitForFinished(30000));
  const QString out = QString::fromUtf8(py.readAllStandardOutput()).trimmed();
  // In order: the name, the silver heading, a name cell without fill, then the rate in bold black
  // and its heading. Python's error text is shown if this fails.
  EXPECT_EQ(out, QStringLiteral("S1 FFC0C0C0 00000000 True FF000000 1 Weeks")) << py.readAllStandardError().data();
}

TEST_F(ScanFormTest, DualTimeFrameScanRunsAndClickOpensWithDegreeZero)
{
  TOwner owner;
  TQvOscillatorWeeklytoDailyScanForm form(&owner);
  form.show();
  ASSERT_TRUE(form.SelectPortfolio(2));
  // The preset button must fill the number boxes; two of them are checked.
  form.Weekly.presets[3]->click();
  EXPECT_EQ(form.Weekly.rsi->value(), 8);
  EXPECT_EQ(form.Weekly.ma2->value(), 3);
  // Every weekday of the last year until a row appears.
  bool ok = false;
  const auto chart = TChart::CreateFromRecord(charts_[0], ok, LastBars(15700));
  ASSERT_TRUE(ok);
  // Steps back three bars at a time and stops at the first date with a row, after at most 83
  // scans. Reversals are rare enough that one fixed date may give none.
  for (int32_t n = chart->BarCount() - 2; n > chart->BarCount() - 250 && form.Grid->rowCount() == 0; n -= 3) {
    form.ScanDate->setDate(DateTimeToQDate(chart->Bar(n).Date));
    form.ScanButton->click();
    WaitFor(form.Run);
  }
  ASSERT_GT(form.Grid->rowCount(), 0);
  const QString result = form.Grid->Cell(0, 3);
  EXPECT_TRUE(result.endsWith(QStringLiteral("Reversal"))) << result.toStdString();
  emit form.Grid->cellClicked(0, 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(owner.opened.size(), 1u);
  // This scan has no swing degree, so the second message parameter is 0.
  EXPECT_EQ(owner.opened[0].second, 0);
}

}  // namespace
