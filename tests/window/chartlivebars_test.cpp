// Live bars into a chart window: intake rules, bars that wait while the chart
// is busy, QuoteCom reloads, recomputation and alerts; the auto-update lock test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QToolButton>
#include <QFile>
#include <QMdiArea>
#include <QSpinBox>
#include <QComboBox>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/pricefile.h"
#include "core/settings/qvinifile.h"
#include "feeds/chartlive.h"
#include "shell/mdi/mdihost.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "window/chartchildwindow.h"
#include "core/widgets/postedmessage.h"
#include "window/undomanager.h"

namespace {

// TDateTime counts in days, so a second is 1/86400 and five minutes are 5/1440; adding these to a
// bar's Date moves it by that much.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kFiveMinutes = 5.0 / 1440.0;

// A live chart named by its symbol, with five-minute bars; Reload takes the
// bars staged for it (as a QuoteCom record set would).
class TLiveDouble : public TChartLive {
public:
  TLiveDouble(const QString& symbol, int count) : TChartLive(symbol, "5", false, 1)
  {
    auto list = TBarList::CreateEmpty();
    FillList(*list, 'I', Dates(count));
    SetBars(std::move(list));
  }
  // Bar i is dated i * 5 minutes after 09:30 of day 45000, so 50 bars end at 13:35 and 100 bars at
  // 17:45. A longer list starts with the same dates as a shorter one, so a reload with 51 bars
  // adds a single new date to a chart of 50.
  static std::vector<TDateTime> Dates(int count)
  {
    std::vector<TDateTime> d;
    for (int i = 0; i < count; ++i)
      d.push_back(45000.0 + 9.5 / 24.0 + i * kFiveMinutes);
    return d;
  }
  bool MatchesText(const QString& text) const override { return text == Symbol(); }
  bool Reload() override
  {
    // With nothing staged the reload reports failure and leaves the bars as they are.
    if (staged_ == 0)
      return false;
    // Refills the list the chart already holds instead of handing it a new one. The staged count
    // is not reset, so a further reload would give the same bars again.
    FillList(*Bars(), 'I', Dates(staged_));
    return true;
  }
  int staged_ = 0;
};

// High and Low follow Close by one point each way, while Open stays where the caller puts it: a
// close of 777 gives 776 to 778 with an open of 1. Tests tell bars apart by Close, and vary Open
// only where a change of open matters.
TBar LiveBar(TDateTime date, float close, float open = 1.0f)
{
  TBar b;
  b.Date = date;
  b.Open = open;
  b.High = close + 1;
  b.Low = close - 1;
  b.Close = close;
  return b;
}

// Each test gets its own temporary folder, a shown MDI area that holds its windows, and a list of
// the alerts raised. The alert sink is global, so alerts from all windows of a test land in the
// same list, and a test with several windows or an earlier refresh clears it before counting.
class ChartLiveBarsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 600);
    area_->show();
    // The sink captures the fixture, so TearDown has to remove it before the fixture is destroyed.
    SetLiveBarAlertSink([this](const TBar& bar, const QString& symbol, const QString&, TQvChartBox*) {
      alerts_.push_back({symbol, bar.Close});
    });
  }
  void TearDown() override
  {
    // The sink goes first, so that closing windows cannot report into the fixture. The windows go
    // next, while the undo folder is still set, and the folder setting is cleared last.
    SetLiveBarAlertSink(nullptr);
    area_.reset();
    SetUndoDir(QString());
  }

  // The MDI area takes the window over, so a test need not delete it; the pointer is good until
  // the test deletes the window or TearDown resets the area. Without a chart the window stays
  // empty, which is the state the waiting-bars test starts from.
  TChartChildWindow* NewWindow(std::unique_ptr<TChart> chart = nullptr)
  {
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(640, 420);
    w->show();
    if (chart)
      w->ChartBox()->SetChart(std::move(chart));
    return w;
  }
  // The cast is unchecked: use it just for windows whose chart was made as a TLiveDouble.
  TLiveDouble* Live(TChartChildWindow* w) { return static_cast<TLiveDouble*>(w->Chart()); }
  static void Pump()
  {
    // Handling one posted message may post another, so several passes let such chains run out. No
    // pass waits, so a timer that is not yet due does not fire here.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
  std::vector<std::pair<QString, float>> alerts_;
};

TEST_F(ChartLiveBarsTest, TakeLiveBarUpdatesAppendsOrRefuses)
{
  struct TCase {
    const char* name;
    // The offsets -0.05 and -0.2 lie on either side of the tolerance within which two times count
    // as the same bar; 300 seconds is exactly one bar further.
    double offset;       // from the last bar, in seconds
    bool inProgress;
    bool newBarMode;
    const char* key;
    bool result;
    int count;           // bars after the delivery
    bool lastIsNew;      // the last bar carries the new close
  };
  const TCase cases[] = {
      {"0.05 s older: the same bar", -0.05, false, false, "ES", true, 100, true},
      {"0.2 s older: ignored", -0.2, false, false, "ES", false, 100, false},
      {"newer and finished: appended", 300, false, false, "ES", true, 101, true},
      {"newer but in progress: updates", 300, true, false, "ES", true, 100, true},
      {"new-bar mode, newer: appended", 300, true, true, "ES", true, 101, true},
      {"another chart's bar", 300, false, false, "NQ", false, 100, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh window, since an accepted bar changes the last bar that the
    // next case would measure from.
    TChartChildWindow* w = NewWindow(std::make_unique<TLiveDouble>("ES", 100));
    // Copied before the delivery, because the delivery may overwrite the last bar.
    const TBar before = w->Chart()->LastBar();
    TBar bar = LiveBar(before.Date + c.offset * kSecond, 777.0f);
    EXPECT_EQ(w->TakeLiveBar(QString::fromLatin1(c.key), bar, c.inProgress, c.newBarMode), c.result);
    EXPECT_EQ(w->BarCount(), c.count);
    // One comparison serves both outcomes: the new close must be there when lastIsNew is true and
    // must be absent when it is false. 777 is exact in a float, so == is reliable.
    EXPECT_EQ(w->Chart()->LastBar().Close == 777.0f, c.lastIsNew);
    // Count and close alone would miss a refused bar that still moved the last bar's time.
    if (!c.result)
      EXPECT_EQ(w->Chart()->LastBar().Date, before.Date);
    delete w;
  }
}

TEST_F(ChartLiveBarsTest, NewBarModeFinishedBarThenSameTimeBarIsAppended)
{
  TChartChildWindow* w = NewWindow(std::make_unique<TLiveDouble>("ES", 100));
  const TDateTime last = w->Chart()->LastBar().Date;
  // The finished bar of the last bar's time updates it; the next, though of
  // the same time within the tolerance, starts a new bar.
  EXPECT_TRUE(w->TakeLiveBar("ES", LiveBar(last, 500.0f), false, true));
  EXPECT_EQ(w->BarCount(), 100);
  EXPECT_EQ(w->Chart()->LastBar().Close, 500.0f);
  // The time is inside the tolerance, so time alone would make this an update. It is appended
  // because the bar before it came as finished; this one comes as in progress, so the third
  // delivery updates it again.
  EXPECT_TRUE(w->TakeLiveBar("ES", LiveBar(last + 0.05 * kSecond, 501.0f), true, true));
  EXPECT_EQ(w->BarCount(), 101);
  EXPECT_EQ(w->Chart()->LastBar().Close, 501.0f);
  // Same time again without merge-next: an update.
  EXPECT_TRUE(w->TakeLiveBar("ES", LiveBar(last + 0.05 * kSecond, 502.0f), true, true));
  EXPECT_EQ(w->BarCount(), 101);
  EXPECT_EQ(w->Chart()->LastBar().Close, 502.0f);
}

TEST_F(ChartLiveBarsTest, BarsOfABusySpellEndAsDirectDeliveryWould)
{
  // Two equal charts get the same deliveries, one directly and one while busy. The direct one
  // supplies the expected result, so the test states no bar count of its own.
  TChartChildWindow* direct = NewWindow(std::make_unique<TLiveDouble>("ES", 50));
  TChartChildWindow* busy = NewWindow(std::make_unique<TLiveDouble>("ES", 50));
  const TDateTime last = direct->Chart()->LastBar().Date;
  struct TDelivery {
    const char* key;
    TBar bar;
    bool inProgress;
  };
  const std::vector<TDelivery> bars = {
      {"ES", LiveBar(last + kFiveMinutes, 60.0f), true},
      {"NQ", LiveBar(last + kFiveMinutes, 9000.0f), false},
      {"ES", LiveBar(last + kFiveMinutes, 61.0f), false},
      {"ES", LiveBar(last + 2 * kFiveMinutes, 62.0f), false},
      {"NQ", LiveBar(last + 3 * kFiveMinutes, 9001.0f), false},
      {"ES", LiveBar(last + 3 * kFiveMinutes, 63.0f), true},
  };
  for (const TDelivery& d : bars)
    direct->TakeLiveBar(d.key, d.bar, d.inProgress, false);

  busy->ChartBox()->SetBusy(true);
  // False here does not mean lost: an own bar that is parked also returns false, just as a foreign
  // one does. ParkedBarCount tells them apart, with four ES bars kept and two NQ bars refused.
  for (const TDelivery& d : bars)
    EXPECT_FALSE(busy->TakeLiveBar(d.key, d.bar, d.inProgress, false));
  // Foreign bars are refused at once; the own ones wait, in order.
  EXPECT_EQ(busy->ParkedBarCount(), 4);
  EXPECT_EQ(busy->BarCount(), 50);
  // The direct window has already raised alerts into the shared list, so it is emptied before the
  // busy window is watched.
  alerts_.clear();
  busy->RefreshAll();
  EXPECT_TRUE(alerts_.empty()) << "no alert while bars wait";
  Pump();
  EXPECT_EQ(busy->ParkedBarCount(), 4) << "still busy: nothing delivered";

  // The busy spell ends (as AddBars ends it): one message delivers them all.
  busy->ChartBox()->SetBusy(false);
  busy->AddBars(50);
  Pump();
  EXPECT_EQ(busy->ParkedBarCount(), 0);
  // Stops the test on a difference in count, so that the loop below cannot ask for a bar that one
  // chart lacks.
  ASSERT_EQ(busy->BarCount(), direct->BarCount());
  // Bars are numbered from 1. Starting at 45 also covers a few bars before bar 50, which the
  // deliveries must leave alone.
  for (int32_t n = 45; n <= direct->BarCount(); ++n) {
    EXPECT_EQ(busy->Chart()->Bar(n).Date, direct->Chart()->Bar(n).Date) << n;
    EXPECT_EQ(busy->Chart()->Bar(n).Close, direct->Chart()->Bar(n).Close) << n;
  }
  EXPECT_FALSE(alerts_.empty());
  EXPECT_EQ(alerts_.back().second, 63.0f);
}

TEST_F(ChartLiveBarsTest, ParkedBarMeetsTheQuoteComReloadThenIsDelivered)
{
  TChartChildWindow* w = NewWindow(std::make_unique<TLiveDouble>("ES", 50));
  const TDateTime next = w->Chart()->LastBar().Date + kFiveMinutes;
  // The test does not clear the busy flag itself; handling the records-added message has to do
  // that and then let the parked bars through.
  w->ChartBox()->SetBusy(true);
  w->TakeLiveBar("ES", LiveBar(next, 70.0f), false, false);      // same time as the reload's new bar
  w->TakeLiveBar("ES", LiveBar(next + kFiveMinutes, 71.0f), false, false);
  // The records-added message follows the re-delivery message in the queue.
  Live(w)->staged_ = 51;
  PostMessageTo(w, kMsgQuoteComAdded);
  Pump();
  EXPECT_FALSE(w->ChartBox()->Busy());
  EXPECT_EQ(w->ParkedBarCount(), 0);
  // The reload brought bar 51; the first parked bar updated it, the second was appended.
  ASSERT_EQ(w->BarCount(), 52);
  EXPECT_EQ(w->Chart()->Bar(51).Close, 70.0f);
  EXPECT_EQ(w->Chart()->Bar(52).Close, 71.0f);
}

TEST_F(ChartLiveBarsTest, BarsBeforeTheChartWaitAndTheQueueIsBounded)
{
  TChartChildWindow* w = NewWindow();
  TLogCapture log;
  // The loop runs to kMaxParkedBars inclusive, one bar more than the queue holds. Each close
  // equals its index, so the closes show later which bar was dropped.
  for (int i = 0; i <= TChartChildWindow::kMaxParkedBars; ++i)
    w->TakeLiveBar("ES", LiveBar(45001.0 + i * kFiveMinutes, float(i)), false, false);
  EXPECT_EQ(w->ParkedBarCount(), TChartChildWindow::kMaxParkedBars);
  EXPECT_TRUE(log.Contains("Live bar of ES dropped"));
  // Setting the chart starts the delivery. Its ten bars all lie on day 45000 and the waiting ones
  // start on day 45001, so every waiting bar is newer and finished, and is appended.
  w->ChartBox()->SetChart(std::make_unique<TLiveDouble>("ES", 10));
  Pump();
  EXPECT_EQ(w->ParkedBarCount(), 0);
  // Bar 0 was dropped: the first that arrived is bar 1's.
  EXPECT_EQ(w->BarCount(), 10 + TChartChildWindow::kMaxParkedBars);
  EXPECT_EQ(w->Chart()->Bar(11).Close, 1.0f);
  EXPECT_EQ(w->Chart()->LastBar().Close, float(TChartChildWindow::kMaxParkedBars));
}

TEST_F(ChartLiveBarsTest, TicksDeferRecomputationAndUnchangedTicksRepaintNothing)
{
  TChartChildWindow* w = NewWindow(std::make_unique<TLiveDouble>("ES", 50));
  w->RefreshAll();
  const TBar last = w->Chart()->LastBar();
  // Drops the alerts of the refresh above, so the counts below belong to the ticks.
  alerts_.clear();
  ASSERT_TRUE(w->TakeLiveBar("ES", LiveBar(last.Date, 80.0f, 2.0f), true, false));
  EXPECT_TRUE(w->RecomputePending());
  EXPECT_EQ(alerts_.size(), 1u);
  ASSERT_TRUE(w->TakeLiveBar("ES", LiveBar(last.Date, 80.0f, 2.0f), true, false));
  EXPECT_EQ(alerts_.size(), 1u) << "same open and close: no refresh";
  // The computations timer recomputes.
  QMetaObject::invokeMethod(w->ComputationsTimer(), "timeout");
  EXPECT_FALSE(w->RecomputePending());
  EXPECT_TRUE(w->ComputationsTimer()->isActive());
}

TEST_F(ChartLiveBarsTest, WindowBehindAMaximizedOneKeepsItsPendingFlag)
{
  TChartChildWindow* back = NewWindow(std::make_unique<TLiveDouble>("ES", 50));
  TChartChildWindow* front = NewWindow(std::make_unique<TLiveDouble>("NQ", 50));
  front->showMaximized();
  area_->setActiveSubWindow(front);
  // While the other window is active and maximized, UpdateComputations leaves the flag set, so the
  // work is put off and not lost. Once this window is active, the same call recomputes and clears
  // the flag.
  back->MarkForRecompute();
  back->UpdateComputations();
  EXPECT_TRUE(back->RecomputePending());
  area_->setActiveSubWindow(back);
  back->UpdateComputations();
  EXPECT_FALSE(back->RecomputePending());
}

// ---- auto-update

// The reader's close call writes to the file it just read, as an outside
// writer that takes no lock would.
QString gWriteDuringRead;
TMktReaderCalls gRealCalls;
void CloseAndWrite()
{
  // The real close comes first, so the row arrives after the reading is done but before the
  // reader's caller goes on. Its 2099 date puts it after every other row.
  gRealCalls.fileClose();
  QFile f(gWriteDuringRead);
  if (f.open(QIODevice::Append))
    f.write("2099-01-01,1,2,0.5,1.5\n");
}

// Adds a chart read from a price file of 80 daily bars with auto-update on, plus helpers to raise
// its ticks, hold a lock on the file and make it longer.
class AutoUpdateLockTest : public ChartLiveBarsTest {
protected:
  TChartChildWindow* OpenFileChart(const QString& vendor, int32_t frequency)
  {
    // The QLK chart record names the file without its extension; the file on disk is corn.csv for
    // every vendor.
    file_ = vendor == QLatin1String("QLK") ? QStringLiteral("corn") : QStringLiteral("corn.csv");
    path_ = root_.FilePath(QStringLiteral("corn.csv"));
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 80)), false));
    TChartChildWindow* w = NewWindow();
    TOpenChartRequest r;
    r.ChartNumber = AddChartRecord(root_, QStringLiteral("Corn"), file_, QChar('D'), vendor);
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    // The period is frequency times interval in seconds, so 10 and 1 give a tick every ten
    // seconds.
    w->SetUpdateFrequency(frequency, 1);
    w->SetAutoUpdate(true);
    return w;
  }
  static void Tick(TChartChildWindow* w) { QMetaObject::invokeMethod(w->AutoUpdateTimer(), "timeout"); }
  static QColor ButtonColor(TChartChildWindow* w)
  {
    return w->AutoUpdateButton()->palette().color(QPalette::ButtonText);
  }
  // Another program's exclusive lock on the file while the object lives.
  struct TWriterLock {
    // A flock lock belongs to the open file and not to the process, so the chart's own open of the
    // same path in this process meets it as it would another program's lock. Closing the
    // descriptor releases it.
    explicit TWriterLock(const QString& path) : fd(::open(path.toUtf8().constData(), O_RDWR))
    {
      ::flock(fd, LOCK_EX);
    }
    ~TWriterLock() { ::close(fd); }
    int fd;
  };
  void AppendRows(int count)
  {
    // Rewrites the whole file, so the count is added to the first 80 rows and not to earlier
    // calls: 2 and then 4 leaves 84 rows, not 86. The lock is advisory and does not stop this
    // write.
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 80 + count)), false));
  }
  QString file_, path_;
};

TEST_F(AutoUpdateLockTest, HeldLockRetriesFiveTimesThenLogsAtTheSixth)
{
  for (const char* vendor : {"QVI", "QLK"}) {
    SCOPED_TRACE(vendor);
    TChartChildWindow* w = OpenFileChart(QString::fromLatin1(vendor), 10);
    TLogCapture log;
    // Taken after the chart is open, as the first load has to succeed.
    TWriterLock lock(path_);
    AppendRows(3);
    // The regular tick, then four retries by the 1 s timer.
    Tick(w);
    // The tick is the first failed attempt and sets the count to 1. Each pass then fires the retry
    // timer once, so the fifth pass makes the sixth attempt, which logs, sets the count back to 0
    // and leaves auto-update running.
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(w->RetryCount(), i);
      ASSERT_TRUE(w->RetryUpdateTimer()->isActive());
      EXPECT_EQ(w->RetryUpdateTimer()->interval(), 1000);
      EXPECT_FALSE(log.Contains("File is in use"));
      QMetaObject::invokeMethod(w->RetryUpdateTimer(), "timeout");
    }
    EXPECT_EQ(w->RetryCount(), 0);
    EXPECT_TRUE(log.Contains("Cannot update. File is in use by another application."));
    // The file already holds 83 rows, so 80 shows that nothing was read past the lock.
    EXPECT_EQ(w->BarCount(), 80);
    EXPECT_EQ(ButtonColor(w), QColor(Qt::green));
    EXPECT_TRUE(w->AutoUpdateTimer()->isActive());
    delete w;
  }
}

TEST_F(AutoUpdateLockTest, AtOneSecondTheRegularTicksAreTheRetries)
{
  TChartChildWindow* w = OpenFileChart(QStringLiteral("QVI"), 1);
  ASSERT_EQ(w->AutoUpdateTimer()->interval(), 1000);
  TLogCapture log;
  TWriterLock lock(path_);
  // At this frequency the regular tick is as quick as a retry, so no retry timer is started; the
  // sixth tick in a row reaches the message.
  for (int i = 1; i <= 6; ++i) {
    Tick(w);
    EXPECT_FALSE(w->RetryUpdateTimer()->isActive());
  }
  EXPECT_TRUE(log.Contains("File is in use"));
}

TEST_F(AutoUpdateLockTest, OtherVendorsReloadWithoutALockTest)
{
  TChartChildWindow* w = OpenFileChart(QStringLiteral("TXT"), 10);
  TWriterLock lock(path_);
  AppendRows(2);
  Tick(w);
  EXPECT_EQ(w->RetryCount(), 0);
  EXPECT_EQ(w->BarCount(), 82);
}

TEST_F(AutoUpdateLockTest, AppendedBarsAppearAndHalfWrittenFilesKeepTheBars)
{
  TChartChildWindow* w = OpenFileChart(QStringLiteral("QVI"), 10);
  AppendRows(2);
  Tick(w);
  EXPECT_EQ(w->BarCount(), 82);
  EXPECT_GE(w->ChartBox()->View()->LastVisibleBar(), 82);
  EXPECT_EQ(ButtonColor(w), QColor(Qt::green));

  // A file written while it is read: the read is dropped and counts as a lock.
  gWriteDuringRead = path_;
  gRealCalls = SetMktReaderCalls({MktFileOpen, MktReadBar, CloseAndWrite});
  AppendRows(4);
  Tick(w);
  // Restored before the next tick, or each further read would add another row and be dropped as
  // well.
  SetMktReaderCalls(gRealCalls);
  EXPECT_EQ(w->BarCount(), 82);
  EXPECT_EQ(w->RetryCount(), 1);
  // A row cut short at the end is not read; the rows before it are (the four
  // new ones and the writer's row).
  QFile f(path_);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("2099-03-0");
  f.close();
  Tick(w);
  EXPECT_EQ(w->RetryCount(), 0);
  // 80 first rows, 4 new ones and the writer's row make 85; the cut row adds none.
  EXPECT_EQ(w->BarCount(), 85);
}

TEST_F(AutoUpdateLockTest, OptionsDialogSetsTheIntervalAndTheDefaults)
{
  TChartChildWindow* w = OpenFileChart(QStringLiteral("QVI"), 10);
  // Queued before the dialog opens, because the menu request returns when the dialog has closed.
  // The timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(top);
      if (!d || d->objectName() != QLatin1String("TAutoUpdateOptionsForm") || !d->isVisible())
        continue;
      EXPECT_EQ(d->windowTitle(), "Auto Update Options");
      d->findChild<QSpinBox*>("FrequencySpinEdit")->setValue(3);
      // Position 1 stands for minutes: the interval becomes 60 seconds, and 3 * 60 * 1000 gives
      // the 180000 ms checked below.
      d->findChild<QComboBox*>("UnitsComboBox")->setCurrentIndex(1);
      d->accept();
    }
  });
  emit w->AutoUpdateButton()->customContextMenuRequested(QPoint(2, 2));
  EXPECT_EQ(w->UpdateFrequency(), 3);
  EXPECT_EQ(w->UpdateInterval(), 60);
  EXPECT_EQ(w->AutoUpdateTimer()->interval(), 180000);
  EXPECT_TRUE(w->AutoUpdateTimer()->isActive());
  // The accepted values are also stored as global defaults. The fallback of 0 differs from both,
  // so a missing entry fails the test.
  EXPECT_EQ(ReadGlobalInt("AutoUpdate", "Frequency", 0), 3);
  EXPECT_EQ(ReadGlobalInt("AutoUpdate", "Interval", 0), 60);
}

}  // namespace
