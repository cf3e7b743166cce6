#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/data/chart.h"
#include "formulas/language/formula.h"
#include "formulas/language/formulaerrors.h"
#include "formulas/scan/scanrun.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

// Opens each chart from its record and evaluates a formula at its last bar in
// the worker's own namespace; charts whose name starts "Raise" get a formula
// that raises.
// Items from gate->from on wait until the gate opens.
struct TGate {
  int from = 1 << 30;
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  void Open()
  {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    opened.notify_all();
  }
};

class TFormulaWorker : public TScanWorker {
public:
  explicit TFormulaWorker(std::shared_ptr<TGate> gate = nullptr) : gate_(std::move(gate)) {}
  void Scan(TScanItem& item, TScanOutcome& out) override
  {
    if (gate_ && out.index >= gate_->from) {
      std::unique_lock<std::mutex> guard(gate_->lock);
      gate_->opened.wait(guard, [&] { return gate_->open; });
    }
    bool ok = false;
    std::unique_ptr<TChart> chart = TChart::CreateFromRecord(item.chartNo, ok, LastBars(15700));
    if (!ok) {
      out.errors << QStringLiteral("Unable to open chart #%1").arg(item.chartNo);
      return;
    }
    ns_.SetChart(chart.get());
    const bool raise = chart->GetName().startsWith(QStringLiteral("Raise"));
    TFormula* f = ns_.DefineFormula(raise ? QStringLiteral("fx = RSI(1,2,3,4,5,6,7,8,9)")
                                          : QStringLiteral("fx = (CL - CL(5)) / CL(5) * 100"));
    ns_.SetBarNumber(chart->BarCount() - 1);
    const double v = f->GetValue();
    out.rows.push_back({{chart->GetName(), QString::number(v, 'f', 4)}, item.chartNo, 0, {}, {}});
    ns_.SetChart(nullptr);
  }

private:
  std::shared_ptr<TGate> gate_;
  TVariables ns_;
};

class ScanRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (int i = 0; i < 24; ++i) {
      TPriceGenOptions o;
      o.seed = uint64_t(100 + i);
      o.bars = 400 + 37 * i;
      const QString file = QStringLiteral("c%1.csv").arg(i);
      ASSERT_TRUE(WritePriceFile(o, root_.FilePath(file).toStdString()));
      const QString name = (i % 7 == 3 ? QStringLiteral("Raise%1") : QStringLiteral("Chart%1")).arg(i);
      chartNos_.push_back(AddChartRecord(root_, name, file));
      if (i % 5 == 2)
        chartNos_.push_back(90000 + i);   // no such record
    }
  }

  std::vector<TScanItem> Items() const
  {
    std::vector<TScanItem> items;
    for (int32_t no : chartNos_)
      items.push_back({no, QString(), nullptr});
    return items;
  }

  // The rows of a run, in delivery order, and the indexes delivered.
  struct TResult {
    std::vector<QStringList> rows;
    std::vector<int> indexes;
    bool finished = false;
    bool stopped = false;
  };

  TResult Run(int workers, int stopAfter = -1)
  {
    TResult r;
    TScanRun run;
    run.SetWorkerCount(workers);
    auto gate = std::make_shared<TGate>();
    if (stopAfter >= 0)
      gate->from = stopAfter;
    QObject::connect(&run, &TScanRun::OutcomeReady, [&](const TScanOutcome& o) {
      r.indexes.push_back(o.index);
      for (const TScanRow& row : o.rows)
        r.rows.push_back(row.cells);
      if (int(r.indexes.size()) == stopAfter) {
        run.Stop();
        gate->Open();
      }
    });
    QObject::connect(&run, &TScanRun::Finished, [&](bool stopped) {
      r.finished = true;
      r.stopped = stopped;
    });
    EXPECT_TRUE(run.Start(Items(), [gate] { return std::make_unique<TFormulaWorker>(gate); }));
    EXPECT_FALSE(run.Start(Items(), [] { return std::make_unique<TFormulaWorker>(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.finished; }, 60000));
    EXPECT_FALSE(run.IsRunning());
    return r;
  }

  THolidayScope holidays_{QByteArray("20101224\n")};
  TTempRoot root_;
  TLogCapture log_;
  std::vector<int32_t> chartNos_;
};

TEST_F(ScanRunTest, OneWorkerAndEightGiveTheSameRowsInListOrder)
{
  const TResult one = Run(1);
  const TResult eight = Run(8);
  ASSERT_TRUE(one.finished && eight.finished);
  EXPECT_FALSE(one.stopped || eight.stopped);
  EXPECT_EQ(one.rows, eight.rows);
  // Every item delivered once, in order; failed charts and raising formulas
  // give no row.
  std::vector<int> all(chartNos_.size());
  for (size_t i = 0; i < all.size(); ++i)
    all[i] = int(i);
  EXPECT_EQ(eight.indexes, all);
  ASSERT_EQ(one.rows.size(), 24u - 3u);   // 24 charts, 3 named Raise
  EXPECT_EQ(one.rows.front()[0], QStringLiteral("Chart0"));
  // Each missing chart and each raise text is logged once per run.
  int unable = 0, params = 0;
  for (const TCapturedLine& line : log_.Lines()) {
    unable += line.text.startsWith(QStringLiteral("Unable to open chart #90002"));
    params += line.level == llError && !line.text.startsWith(QStringLiteral("Unable to open chart #"));
  }
  EXPECT_EQ(unable, 2);   // once in each of the two runs
  EXPECT_EQ(params, 2);   // the same raise text on three charts, once per run
}

TEST_F(ScanRunTest, StopKeepsAPrefixOfTheOneWorkerRun)
{
  const TResult whole = Run(1);
  const TResult stopped = Run(8, 3);
  ASSERT_TRUE(stopped.finished);
  EXPECT_TRUE(stopped.stopped);
  // The three before the gate, and at most the eight in flight at Stop.
  ASSERT_GE(stopped.indexes.size(), 3u);
  ASSERT_LE(stopped.indexes.size(), 3u + 8u);
  for (size_t i = 0; i < stopped.indexes.size(); ++i)
    EXPECT_EQ(stopped.indexes[i], int(i));
  ASSERT_LE(stopped.rows.size(), whole.rows.size());
  EXPECT_TRUE(std::equal(stopped.rows.begin(), stopped.rows.end(), whole.rows.begin()));
}

TEST_F(ScanRunTest, CloseMidRunWaitsAndDeliversTheFinishedPrefix)
{
  TScanRun run;
  run.SetWorkerCount(8);
  std::vector<int> indexes;
  int finished = 0;
  QObject::connect(&run, &TScanRun::OutcomeReady, [&](const TScanOutcome& o) { indexes.push_back(o.index); });
  QObject::connect(&run, &TScanRun::Finished, [&](bool) { ++finished; });
  ASSERT_TRUE(run.Start(Items(), [] { return std::make_unique<TFormulaWorker>(); }));
  run.Wait(true);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(finished, 1);
  for (size_t i = 0; i < indexes.size(); ++i)
    EXPECT_EQ(indexes[i], int(i));
  // Queued calls of the ended run change nothing, and a new run can start.
  QCoreApplication::processEvents();
  EXPECT_EQ(finished, 1);
  ASSERT_TRUE(run.Start(Items(), [] { return std::make_unique<TFormulaWorker>(); }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 60000));
  // A run destroyed while it goes stops its workers.
  auto doomed = std::make_unique<TScanRun>();
  ASSERT_TRUE(doomed->Start(Items(), [] { return std::make_unique<TFormulaWorker>(); }));
  doomed.reset();
  QCoreApplication::processEvents();
}

}  // namespace
