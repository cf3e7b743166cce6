// The chart window's auto-update reload and the spread series of a workspace.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/data/chart.h"
#include "shell/mdi/mdihost.h"
#include "support/chartfixtures.h"

namespace {

// Keeps the status texts in arrival order, so a test can count them and match each one to the tick
// that caused it.
class TStatusHost : public TMdiHost {
public:
  void ShowStatusText(const QString& text) override { status << text; }
  QStringList status;
};

class ChartAutoUpdateTest : public ::testing::Test {
protected:
  void SetUp() override { SetUndoDir(root_.FilePath(QStringLiteral("undo"))); }
  void TearDown() override
  {
    // Destroying the area deletes its sub-windows while the undo folder is still set and host_,
    // which they point to, is still alive.
    area_.reset();
    SetUndoDir(QString());
  }

  TChartChildWindow* NewWindow()
  {
    if (!area_) {
      area_ = std::make_unique<QMdiArea>();
      area_->resize(900, 600);
      area_->show();
    }
    auto* w = new TChartChildWindow;
    w->SetScreenManager(&host_);
    // The area becomes the parent and owner of the window, so the raw pointer stays valid until
    // the window is closed or area_ is reset.
    area_->addSubWindow(w);
    w->resize(640, 420);
    w->show();
    return w;
  }

  // One tick of the window's auto-update timer.
  static void Tick(TChartChildWindow* w)
  {
    // Inside a helper a failed ASSERT leaves only Tick, not the calling test, but it still marks
    // the test as failed.
    ASSERT_TRUE(w->AutoUpdateTimer()->isActive());
    // Invoking the signal by name runs its direct connections before the call returns, so results
    // can be checked without waiting for the interval.
    QMetaObject::invokeMethod(w->AutoUpdateTimer(), "timeout");
  }

  TTempRoot root_;
  TStatusHost host_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(ChartAutoUpdateTest, FailedUpdateKeepsTheBarsSaysWhyAndTriesAgain)
{
  const QString file = QStringLiteral("corn.csv");
  root_.WriteFile(file, PriceFileText(DailyBars(Weekdays(40000.0, 120)), false));
  TChartChildWindow* w = NewWindow();
  TOpenChartRequest r;
  r.ChartNumber = AddChartRecord(root_, QStringLiteral("Corn"), file);
  r.ChartType = QChar('D');
  ASSERT_TRUE(w->OpenChart(r));
  w->SetAutoUpdate(true);
  ASSERT_EQ(w->Chart()->BarCount(), 120);
  // Taken before the file goes away, as the value that the failed updates must leave in place.
  const float close = w->Chart()->Close(120);
  TLogCapture log;

  // Gone, then cut to a header: the bars stay, the log says why once per reason,
  // the status on every tick; a missing file is no lock and is not retried.
  ASSERT_TRUE(QFile::remove(root_.FilePath(file)));
  Tick(w);
  // The second tick fails for the same reason: it adds a status text but no log line, hence three
  // texts and two errors below.
  Tick(w);
  EXPECT_EQ(w->RetryCount(), 0);
  EXPECT_FALSE(w->RetryUpdateTimer()->isActive());
  root_.WriteFile(file, "Date,Open,High,Low,Close\n");
  Tick(w);
  EXPECT_EQ(w->Chart()->BarCount(), 120);
  EXPECT_EQ(w->Chart()->Close(120), close);
  EXPECT_EQ(w->BarCount(), 120);
  QStringList errors;
  for (const TCapturedLine& line : log.Lines())
    if (line.level == llError)
      errors << line.text;
  EXPECT_EQ(errors, (QStringList{
                        "Cannot update Corn: the data file " + root_.FilePath(file) + " is missing",
                        "Cannot update Corn: Record Not Found"}));
  ASSERT_EQ(host_.status.size(), 3);
  EXPECT_EQ(host_.status[1], errors[0]);
  // Texts 0 and 1 come from the missing file, text 2 from the file that holds only a header.
  EXPECT_EQ(host_.status[2], errors[1]);
  EXPECT_TRUE(w->AutoUpdateTimer()->isActive());

  // The next tick reads the file again once it is back, with its new bars.
  root_.WriteFile(file, PriceFileText(DailyBars(Weekdays(40000.0, 125)), false));
  Tick(w);
  EXPECT_EQ(w->Chart()->BarCount(), 125);
  EXPECT_GE(w->ChartBox()->View()->LastVisibleBar(), 125);
  // Still three, because a successful update reports nothing.
  EXPECT_EQ(host_.status.size(), 3);
}

// A workspace's relative spread folder lies in the installation's "Data" folder,
// whatever the current folder.
TEST_F(ChartAutoUpdateTest, RelativeSpreadFolderOfAWorkspaceIsInTheDataFolder)
{
  // Both series cover the same 60 weekdays and differ only in their start prices, 20 and 10, so
  // the '-' spread is 10 at bar 5.
  root_.WriteFile("gold.csv", PriceFileText(DailyBars(Weekdays(40000.0, 60), 20.0f), false));
  QDir().mkpath(root_.FilePath("Data/Metals"));
  root_.WriteFile("Data/Metals/silver.csv", PriceFileText(DailyBars(Weekdays(40000.0, 60), 10.0f), false));
  const int32_t own = AddChartRecord(root_, QStringLiteral("Gold"), QStringLiteral("gold.csv"));
  const QString element = QStringLiteral(
      "<chart><chartbox firstVisibleBar='1' lastVisibleBar='60' chartNumber='%1' chartType='D' "
      "firstBarF='40000' barCount='60' isSpread='1' spreadDir='%2' spreadFile='silver.csv' "
      "spreadVendor='QVI' spreadOperation='-'/></chart>");
  const QString elsewhere = QDir::currentPath();
  QTemporaryDir cwd;
  // An empty current folder makes the load fail if the spread folder is ever resolved against it.
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  // A plain name, one with other case and a trailing slash, and one that climbs out of "Data" and
  // back must all reach Data/Metals.
  for (const QString& dir : {QStringLiteral("Metals"), QStringLiteral("metals/"), QStringLiteral("../Data/Metals")}) {
    SCOPED_TRACE(dir.toStdString());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(element.arg(own).arg(dir).toUtf8().constData()));
    TChartChildWindow* w = NewWindow();
    QString reason;
    ASSERT_TRUE(w->LoadFromXml(doc.document_element(), false, reason)) << reason.toStdString();
    ASSERT_EQ(w->Chart()->BarCount(), 60);
    EXPECT_FLOAT_EQ(w->Chart()->Close(5), 10.0f);
    // The setting keeps the text as written in the element, not the resolved path.
    EXPECT_EQ(w->ChartBox()->Settings().SpreadDir, dir);
  }
  ASSERT_TRUE(QDir::setCurrent(elsewhere));
}

}  // namespace
