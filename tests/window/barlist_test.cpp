// The "Bars" window, its CSV export and the chart notes, through the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/text/numberhelpers.h"
#include "core/widgets/qvgrid.h"
#include "support/chartfixtures.h"
#include "support/commalocale.h"
#include "support/testsupport.h"
#include "window/barlistform.h"
#include "window/chartchildwindow.h"
#include "window/exportbars.h"
#include "window/undomanager.h"

namespace {

// Must be called before the action that opens the dialog, because a modal dialog keeps its caller
// waiting. The zero timer fires inside the dialog's own event loop, takes the first visible
// top-level widget of type T and hands it to answer, which has to close it. If there is none, the
// test fails with a message.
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

class BarListTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The undo folder is set through a free function and outlives the test object, so it points
    // into the temporary root here and is cleared again in TearDown.
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    area_->show();
  }
  void TearDown() override
  {
    // Destroying the area also destroys the chart windows in it, so they are gone before the undo
    // folder is unset and the temporary root disappears.
    area_.reset();
    SetUndoDir(QString());
  }
  // The returned window belongs to area_ and stays valid until TearDown. Each call writes the same
  // p.csv, so a second call in one test replaces the file under a window that is already open.
  TChartChildWindow* Open(const QByteArray& text, QChar type = QChar('D'))
  {
    root_.WriteFile(QStringLiteral("p.csv"), text);
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 500);
    w->show();
    TOpenChartRequest r;
    r.ChartNumber = AddChartRecord(root_, QStringLiteral("Prices"), QStringLiteral("p.csv"), type);
    r.ChartType = type;
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }
  // Opens the bar list of the window, runs `look` on it and closes it.
  static void ShowBars(TChartChildWindow* w, std::function<void(TBrowseBarListForm*)> look)
  {
    // Queued first, since ShowBarList returns only after the click on cmdClose has ended the
    // dialog.
    Answer<TBrowseBarListForm>([look](TBrowseBarListForm* f) {
      look(f);
      f->cmdClose->click();
    });
    w->ShowBarList();
  }
  // Exports through the bar list's button into Export/name; the file's bytes.
  QByteArray ExportThroughList(TChartChildWindow* w, const QString& name)
  {
    const QString path = GetExportDir() + QLatin1Char('/') + name;
    // Two answers nest: the one for the bar list runs first and queues the one for the file dialog
    // just before the click that opens it.
    ShowBars(w, [path](TBrowseBarListForm* f) {
      Answer<QFileDialog>([path](QFileDialog* d) {
        EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(GetExportDir()).canonicalPath());
        d->selectFile(path);
        // QFileDialog::accept is protected, so it is called by name through the meta object.
        QMetaObject::invokeMethod(d, "accept");
      });
      f->ExportButton->click();
    });
    QFile f(path);
    // A file that is missing or cannot be opened gives empty bytes, which then fail the caller's
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(BarListTest, ListsTheVisibleRealBarsWithTheChartsHighAndLow)
{
  TChartChildWindow* w = Open(
      "Date,Open,High,Low,Close,Volume\n"
      "2024-01-02,-5,-2,-9,-4,1000\n"
      "2024-01-03,-4,-1,-8,-3,2000\n"
      "2024-01-04,-3,-1,-9,-2,3000\n"
      "2024-01-05,-3,-1.5,-7,-2,3000\n");
  // The visible range reaches into the future bars.
  w->ChartBox()->View()->SetRange(2, 40);
  ShowBars(w, [w](TBrowseBarListForm* f) {
    EXPECT_EQ(f->windowTitle(), "Prices");
    EXPECT_EQ(f->BarCountLabel->text(), "4 bars, 3 visible");
    // The range 2 to 40 ends at the last real bar, 4, so bars 2, 3 and 4 fill the three rows and
    // row 0 is bar 2.
    EXPECT_EQ(f->BarDisplayGrid->rowCount(), 3);
    EXPECT_EQ(f->BarDisplayGrid->columnCount(), 9);
    EXPECT_EQ(f->BarDisplayGrid->horizontalHeaderItem(0)->text(), " Date");
    EXPECT_EQ(f->BarDisplayGrid->Cell(0, 0), w->Chart()->BarLongDateText(2));
    EXPECT_EQ(f->BarDisplayGrid->Cell(2, 0), w->Chart()->BarLongDateText(4));
    // Of the equal highs -1 the earlier (bar 2) and of the equal lows -9 bar 1.
    const TChart& c = *w->Chart();
    EXPECT_EQ(f->highLabel->text(), "high " + c.FormatPrice(false, false, -1) + "  " + c.BarLongDateText(2));
    // Bar 1 lies outside the visible range, so the labels have to search the whole chart and not
    // only the listed bars.
    EXPECT_EQ(f->lowlabel->text(), "low " + c.FormatPrice(false, false, -9) + "  " + c.BarLongDateText(1));
  });

  // Without bars: the count, an empty grid and no price in the labels.
  TBrowseBarListForm empty;
  TQvChartBox box;
  box.SetChart(std::make_unique<TChart>());
  empty.ShowFor(&box);
  EXPECT_EQ(empty.BarCountLabel->text(), "0 bars, 0 visible");
  EXPECT_EQ(empty.BarDisplayGrid->rowCount(), 0);
  EXPECT_EQ(empty.highLabel->text(), "high");
  EXPECT_EQ(empty.lowlabel->text(), "low");
}

TEST_F(BarListTest, ExportWritesCommasPointsAndIsoDatesUnderAnyLocale)
{
  TChartChildWindow* w = Open(
      "Date,Open,High,Low,Close,Volume,OpenInterest\n"
      "2024-01-02,0,1234.5,0,0.25,1000,0\n"
      "2024-01-03,0.25,1300.125,0.1,1234.5,2500.5,7\n");
  w->ChartBox()->View()->SetRange(1, 2);
  // Change is .25 - 0 = .25 in the first bar and 1234.5 - .25 = 1234.25 in the second; Range is
  // 1300.125 - .1 = 1300.025. Numbers lose the zero before the point and carry no trailing zeros.
  const QByteArray expected =
      "Date,Open,High,Low,Close,Change,Range,Volume,Op Int\n"
      "2024-01-02,0,1234.5,0,.25,.25,1234.5,1000,0\n"
      "2024-01-03,.25,1300.125,.1,1234.5,1234.25,1300.025,2500.5,7\n";
  EXPECT_EQ(ExportThroughList(w, "a.csv"), expected);
  {
    // A decimal comma taken from the locale would split a price into two CSV fields, so the bytes
    // must equal those written before.
    TCommaLocale german;
    EXPECT_EQ(ExportThroughList(w, "b.csv"), expected);
  }
  // First after last: the header alone.
  EXPECT_EQ(BarsCsvLines(*w->Chart(), 2, 1), QStringList{"Date,Open,High,Low,Close,Change,Range,Volume,Op Int"});

  TChartChildWindow* day = Open(
      "Date,Time,Open,High,Low,Close\n"
      "2024-01-02,09:30,1,2,0.5,1.5\n"
      "2024-01-02,09:45,1.5,2.5,1,2\n"
      "2024-01-02,10:00,2,3,1.5,2.5\n",
      QChar('I'));
  // With -1 for both ends all three bars come out, four lines with the header. The intraday chart
  // adds a Time column, in which 09:30 becomes 9:30.
  const QStringList lines = BarsCsvLines(*day->Chart(), -1, -1);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "Date,Time,Open,High,Low,Close,Change,Range,Volume,Op Int");
  EXPECT_EQ(lines[1], "2024-01-02,9:30,1,2,.5,1.5,.5,1.5,0,0");
  EXPECT_EQ(lines[3], "2024-01-02,10:00,2,3,1.5,2.5," + FiveDecimalsText(day->Chart()->Change(3)) + ",1.5,0,0");
}

TEST_F(BarListTest, NotesLabelOpensTheNotesAndFollowsTheText)
{
  TChartChildWindow* w = Open("Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n2024-01-03,1,2,0.5,1.5\n");
  w->SetTopPanelVisible(true);
  w->SetNotes(QStringLiteral("watch the gap"));
  ASSERT_TRUE(w->NotesLabel()->isVisible());
  // Cancel keeps the text but marks the window.
  w->SetModified(false);
  Answer<TNotesForm>([](TNotesForm* f) {
    EXPECT_EQ(f->Text(), "watch the gap");
    f->NotesMemo->setPlainText("other");
    f->CancelButton->click();
  });
  // The release alone has to open the notes, without a press before it. sendEvent returns only
  // after the queued answer has closed the dialog.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w->NotesLabel(), &release);
  EXPECT_EQ(w->Notes(), "watch the gap");
  EXPECT_TRUE(w->IsModified());
  // Clear and OK hides the label.
  Answer<TNotesForm>([](TNotesForm* f) {
    f->ClearButton->click();
    f->OkButton->click();
  });
  w->EditNotes();
  EXPECT_TRUE(w->Notes().isEmpty());
  EXPECT_FALSE(w->NotesLabel()->isVisible());
}

}  // namespace
