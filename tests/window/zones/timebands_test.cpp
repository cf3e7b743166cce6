/*
 * Drives the time band palette inside a real chart window, from the table file through the grid to
 * the band the pane ends up with. The fixture builds a chart in a temporary root; the tests write
 * tables, open the palette from the pane menu and work on the grid, the marker or the file.
 * Message boxes go to a responder that records the text and returns answer_, so nothing waits for
 * a user. The palette is one shared instance, which is why TearDown frees it between tests.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/widgets/qvgrid.h"
#include "timing/zones/timebands.h"
#include "timing/zonesfixture.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/undomanager.h"

namespace {

// Builds one table line of 18 cells: name, date and 16 numbers, padded with zeros or cut to that
// length. Row("Corn", "Jan", {3, 8, 10, 15}) gives Corn,Jan,3,8,10,15 and twelve zeros, so number
// i, counted from 0, stands in grid column i + 2.
QString Row(const QString& name, const QString& date, std::vector<int> bands)
{
  QStringList cells{name, date};
  bands.resize(16, 0);
  for (int v : bands)
    cells << QString::number(v);
  return cells.join(QLatin1Char(','));
}

class TimeBandsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    // The lambda holds this, so the earlier responder is kept and must be put back before the
    // fixture goes away. answer_ is read when a message comes, which lets a test change the reply
    // midway.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_.push_back(r.text);
      return answer_;
    });
    root_.WriteFile(QStringLiteral("z.csv"), PriceFileText(ZoneBars(), false));
    // No band table is written in SetUp, so a test that has not called WriteTable meets a missing
    // file.
    root_.WriteFile(QStringLiteral("sets/readme"), "");
    chartNo_ = AddChartRecord(root_, QStringLiteral("Zone Chart"), QStringLiteral("z.csv"));
    window_ = std::make_unique<TChartChildWindow>();
    window_->resize(900, 600);
    window_->show();
    InstallTimeStudyPanes(*window_);
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    r.ChartType = QChar('D');
    // A failure here skips the test body, but TearDown still runs, with pane_ still null.
    ASSERT_TRUE(window_->OpenChart(r));
    TQvChartBox* box = window_->ChartBox();
    // The swings are replaced before the marker is placed, because the marker test counts on their
    // pivots: bar 43 is a low after a pivot at bar 40, and bar 50 is a high after 43.
    box->SetSwingsManager(std::make_unique<TZoneSwings>(box, &box->State()));
    box->View()->SetRange(1, 60);
    box->State().ShowMarker();
    box->Marker()->SetPosition(box->Chart()->Bar(43));
    pane_ = Panes().TimeStudyBox(0);
  }
  void TearDown() override
  {
    // The palette goes first, while the window, chart and pane it worked on still exist.
    TTradeBnd::FreeInstance();
    window_.reset();
    SetMessageBoxResponder(previous_);
    SetUndoDir(QString());
  }

  TTimeStudyManager& Panes() { return static_cast<TTimeStudyPaneArea*>(window_->PaneArea())->Manager(); }
  TQvChartBox* Box() { return window_->ChartBox(); }
  void WriteTable(const QStringList& lines)
  {
    root_.WriteFile(QStringLiteral("sets/timeband.txt"), (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
  }
  // "Time Bands" of the pane's menu.
  TTradeBnd* OpenFromPaneMenu()
  {
    Panes().PreparePaneMenu(pane_);
    QAction* item = nullptr;
    for (QAction* a : window_->findChildren<QAction*>())
      if (a->text() == QLatin1String("Time Bands"))
        item = a;
    // EXPECT with an explicit return is used because the ASSERT macros need a function returning
    // void; callers check for null themselves.
    EXPECT_NE(item, nullptr);
    if (!item)
      return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    return TTradeBnd::Instance();
  }
  QStringList Names(TTradeBnd& bands)
  {
    QStringList names;
    for (int r = 0; r < bands.Grid()->rowCount(); ++r)
      names << bands.Grid()->Cell(r, 0);
    return names;
  }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<TChartChildWindow> window_;
  TQvTimeStudyBox* pane_ = nullptr;
  std::vector<QString> messages_;
  int answer_ = mrYes;
  TMessageBoxResponder previous_;
};

// Rows of only blanks and zeros go when the file is read and before it is
// written; a named row of zeros stays.
TEST_F(TimeBandsTest, FileRoundTripDropsEmptyRows)
{
  WriteTable({Row("Corn", "Jan", {3, 8, 10, 15}), Row("", "", {}), Row(" 0 ", "0", {}), Row("Wheat", "", {})});
  TTradeBnd* bands = OpenFromPaneMenu();
  ASSERT_NE(bands, nullptr);
  EXPECT_TRUE(bands->isVisible());
  EXPECT_EQ(Names(*bands), (QStringList{"Corn", "Wheat"}));
  EXPECT_EQ(bands->Grid()->Cell(0, 3), QStringLiteral("8"));
  EXPECT_FALSE(bands->Modified());

  bands->Grid()->setCurrentCell(1, 0);
  bands->NewRow();
  EXPECT_TRUE(bands->Modified());
  ASSERT_EQ(bands->Grid()->rowCount(), 3);
  EXPECT_EQ(bands->Grid()->Cell(1, 5), QStringLiteral("0"));
  // Down on the last row adds a row of zeros and moves into its first column.
  bands->Grid()->setCurrentCell(2, 3);
  bands->Grid()->setFocus();
  QTest::keyClick(bands->Grid(), Qt::Key_Down);
  ASSERT_EQ(bands->Grid()->rowCount(), 4);
  EXPECT_EQ(bands->Grid()->currentRow(), 3);
  EXPECT_EQ(bands->Grid()->currentColumn(), 0);
  EXPECT_EQ(bands->Grid()->Cell(3, 17), QStringLiteral("0"));
  QTest::keyClick(bands->Grid(), Qt::Key_Up);
  EXPECT_EQ(bands->Grid()->rowCount(), 4) << "only a move past the end adds one";
  bands->Grid()->SetCell(0, 1, QStringLiteral("Feb"));
  // Saving also trims the grid: of the four rows the two added ones are still nothing but zeros,
  // so Corn and Wheat remain in both grid and file.
  ASSERT_TRUE(bands->Save());
  EXPECT_FALSE(bands->Modified());
  EXPECT_EQ(Names(*bands), (QStringList{"Corn", "Wheat"}));

  QFile file(TTradeBnd::FilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Skipping empty parts drops the piece after a closing line break, which would otherwise count
  // as a third line.
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], Row("Corn", "Feb", {3, 8, 10, 15}));
  EXPECT_EQ(lines[1], Row("Wheat", "", {}));
  EXPECT_TRUE(messages_.empty());
}

// A first use has no file: an empty table and no message. A file that cannot be
// read is named and the table stays as it was.
TEST_F(TimeBandsTest, MissingAndUnreadableFiles)
{
  TTradeBnd* bands = OpenFromPaneMenu();
  ASSERT_NE(bands, nullptr);
  EXPECT_EQ(bands->Grid()->rowCount(), 0);
  EXPECT_TRUE(messages_.empty());
  bands->hide();

  WriteTable({Row("Corn", "", {1, 2})});
  ASSERT_TRUE(bands->Load());
  ASSERT_EQ(bands->Grid()->rowCount(), 1);
  // The file has to go first, since a folder cannot be made under a name already in use. The path
  // then exists but cannot be opened for reading, which sets this case apart from the missing file
  // above.
  QFile::remove(TTradeBnd::FilePath());
  ASSERT_TRUE(QDir().mkpath(TTradeBnd::FilePath()));  // a folder in its place
  EXPECT_FALSE(bands->Load());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Unable to load ") + TTradeBnd::FilePath());
  EXPECT_EQ(Names(*bands), (QStringList{"Corn"}));
}

// From a low the highs' groups apply; the marker moving to a high passes a
// pressed "Bull High" to "Bull Low", whose columns 6 to 9 then make the band.
TEST_F(TimeBandsTest, MarkerMovesSwitchTheGroupAndTheBand)
{
  // Columns 2 to 5 hold 3, 8, 10, 15 for the first group and columns 6 to 9 hold 4, 6, 9, 12 for
  // the second; the remaining eight are zeros.
  WriteTable({Row("Corn", "", {3, 8, 10, 15, 4, 6, 9, 12})});
  TTradeBnd* bands = OpenFromPaneMenu();
  ASSERT_NE(bands, nullptr);
  EXPECT_TRUE(bands->ListenerRegistered());
  bands->Grid()->setCurrentCell(0, 0);
  bands->ApplyBand();
  EXPECT_EQ(bands->PressedGroup(), TTradeBnd::gBullHigh);
  EXPECT_FALSE(bands->IsHigh());
  EXPECT_FALSE(bands->GroupButton(TTradeBnd::gBullLow)->isEnabled());
  ASSERT_TRUE(pane_->HasTimeBand());
  EXPECT_EQ(pane_->BandName(), QStringLiteral("Corn"));
  EXPECT_EQ(pane_->TopLeft(), 3);
  EXPECT_EQ(pane_->TopRight(), 8);
  EXPECT_EQ(pane_->BottomLeft(), 10);
  EXPECT_EQ(pane_->BottomRight(), 15);
  EXPECT_EQ(pane_->TimeF(), Box()->Chart()->Bar(43).Date);
  EXPECT_EQ(pane_->PrevTimeF(), Box()->Chart()->Bar(40).Date);
  EXPECT_FALSE(pane_->IsHigh());

  // Nothing is called on the palette here: its listener has to notice the move, switch the group
  // and hand the pane the new band.
  Box()->Marker()->MoveTo(&Box()->Chart()->Bar(50));
  EXPECT_TRUE(bands->IsHigh());
  EXPECT_EQ(bands->PressedGroup(), TTradeBnd::gBullLow);
  EXPECT_EQ(bands->PreviousPivotBar(), 43);
  EXPECT_TRUE(pane_->IsHigh());
  EXPECT_EQ(pane_->TopLeft(), 4);
  EXPECT_EQ(pane_->TopRight(), 6);
  EXPECT_EQ(pane_->BottomLeft(), 9);
  EXPECT_EQ(pane_->BottomRight(), 12);
  EXPECT_EQ(pane_->TimeF(), Box()->Chart()->Bar(50).Date);

  bands->GroupButton(TTradeBnd::gBearLow)->click();
  EXPECT_EQ(pane_->TopLeft(), 0);  // the bear columns are zeros

  // "&Close" keeps the band; the listener goes with the palette.
  bands->CloseTable();
  EXPECT_FALSE(bands->isVisible());
  EXPECT_FALSE(bands->ListenerRegistered());
  EXPECT_TRUE(pane_->HasTimeBand());
}

// Cancel after changing rows removes the band without saving; closing with
// changes asks first and "No" keeps the palette open.
TEST_F(TimeBandsTest, CancelRemovesTheBandAndChangesAskBeforeClosing)
{
  WriteTable({Row("Corn", "", {3, 8, 10, 15}), Row("Oats", "", {1, 2, 3, 4})});
  TTradeBnd* bands = OpenFromPaneMenu();
  ASSERT_NE(bands, nullptr);
  bands->Grid()->setCurrentCell(1, 0);
  bands->ApplyBand();
  EXPECT_EQ(pane_->BandName(), QStringLiteral("Oats"));
  // Oats is row 1 and its first number is in column 2, so 1 becomes 7 and the table counts as
  // modified.
  bands->Grid()->SetCell(1, 2, QStringLiteral("7"));
  ASSERT_TRUE(bands->Modified());

  answer_ = mrNo;
  bands->close();
  EXPECT_TRUE(bands->isVisible());
  EXPECT_EQ(messages_.size(), 1u);
  bands->Cancel();
  EXPECT_FALSE(bands->isVisible());
  EXPECT_FALSE(pane_->HasTimeBand());
  ASSERT_TRUE(bands->Load());
  EXPECT_EQ(bands->Grid()->Cell(1, 2), QStringLiteral("1")) << "not saved";
}

}  // namespace
