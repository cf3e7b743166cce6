/*
 * Runs a list of items through per-thread workers and hands the results back in list order. Start
 * resets the run state and spawns the threads; each WorkerLoop takes indexes from one atomic
 * counter and stores its outcome in the slot of that index. Queued calls bring control back to the
 * thread of the run object, where DeliverReady empties the slots from the front and Finish joins
 * the threads and closes the run. The slots, the posted flag and the count of live workers are
 * guarded by the lock.
 */
#include "formulas/scan/scanrun.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/store/chartrec.h"

int DefaultScanWorkerCount()
{
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : int(n);
}

void ReadScanRecords(std::vector<TScanItem>& items)
{
  std::vector<int32_t> keys;
  // Maps each key back to its item: when items 0 and 2 want a record, at is {0, 2} and records[1]
  // goes to item 2.
  std::vector<size_t> at;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].chart && !items[i].record && items[i].chartNo > 0) {
      keys.push_back(items[i].chartNo);
      at.push_back(i);
    }
  std::vector<std::unique_ptr<TChartRec>> records = TChartRec::CreateManyByKey(keys);
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k])
      items[at[k]].record = std::shared_ptr<const TChartRec>(std::move(records[k]));
}

std::unique_ptr<TChart> OpenItemChart(const TScanItem& item, const TLoadRequest& request, bool& ok)
{
  // The shared record stays const, so the chart gets a private copy to own.
  if (item.record)
    return TChart::CreateFromRecord(std::make_unique<TChartRec>(*item.record), ok, request);
  return TChart::CreateFromRecord(item.chartNo, ok, request);
}

TScanRun::TScanRun(QObject* parent) : QObject(parent) {}

TScanRun::~TScanRun()
{
  stop_ = true;
  for (std::thread& t : threads_)
    if (t.joinable())
      t.join();
}

int TScanRun::WorkerCount() const { return workerCount_ > 0 ? workerCount_ : DefaultScanWorkerCount(); }

bool TScanRun::Start(std::vector<TScanItem> items, TScanWorkerFactory factory)
{
  if (running_ || !factory)
    return false;
  for (std::thread& t : threads_)   // a finished run's threads have ended
    if (t.joinable())
      t.join();
  threads_.clear();
  items_ = std::move(items);
  ReadScanRecords(items_);   // one read of the store, not one a chart on every worker
  factory_ = std::move(factory);
  stop_ = false;
  next_ = 0;
  delivered_ = 0;
  logged_.clear();
  finishing_ = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    done_.clear();
    done_.resize(items_.size());
    deliverPosted_ = false;
  }
  running_ = true;
  ++generation_;
  // An empty list still gets one worker, so that there is a last worker to post Finish. Three
  // items on eight cores give three workers.
  const int n = std::max(1, std::min(WorkerCount(), int(items_.size())));
  {
    std::lock_guard<std::mutex> guard(lock_);
    workersLeft_ = n;
  }
  threads_.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    threads_.emplace_back([this, gen = generation_] { WorkerLoop(gen); });
  return true;
}

void TScanRun::Stop() { stop_ = true; }

void TScanRun::WorkerLoop(uint64_t generation)
{
  std::unique_ptr<TScanWorker> worker;
  QString makeError;
  try {
    worker = factory_();
  } catch (const std::exception& e) {
    makeError = QString::fromUtf8(e.what());
  } catch (...) {
    makeError = QStringLiteral("Scan worker failed");
  }
  const int count = int(items_.size());
  // Stop is tested before an index is taken, so a taken item is always carried through and the
  // filled slots form a prefix without gaps.
  while (!stop_) {
    const int index = next_.fetch_add(1);
    if (index >= count)
      break;
    TScanItem& item = items_[size_t(index)];
    TScanOutcome outcome;
    outcome.index = index;
    outcome.chartNo = item.chartNo;
    outcome.windowId = item.windowId;
    // Without a worker the items still pass through, each with the factory's error text, so the
    // run ends the normal way.
    if (!worker) {
      outcome.errors << makeError;
    } else {
      try {
        worker->Scan(item, outcome);
      } catch (const std::exception& e) {
        outcome.rows.clear();
        outcome.errors << QString::fromUtf8(e.what());
      } catch (...) {
        outcome.rows.clear();
        outcome.errors << QStringLiteral("Scan failed on chart #%1").arg(item.chartNo);
      }
    }
    item.chart.reset();   // the copy dies on the thread that used it
    bool post = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      done_[size_t(index)] = std::move(outcome);
      // One queued call serves many outcomes: only a worker that finds the flag clear posts.
      if (!deliverPosted_) {
        deliverPosted_ = true;
        post = true;
      }
    }
    if (post)
      QMetaObject::invokeMethod(this, [this] { DeliverReady(); }, Qt::QueuedConnection);
  }
  worker.reset();
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    last = --workersLeft_ == 0;
  }
  if (last)
    QMetaObject::invokeMethod(
        this, [this, generation] {
          if (generation == generation_)
            Finish();
        },
        Qt::QueuedConnection);
}

void TScanRun::DeliverReady()
{
  for (;;) {
    std::optional<TScanOutcome> outcome;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Cleared under the same lock as the slot test, so an outcome stored after the test posts a
      // new call and is not left waiting. With items 0 and 2 done but not 1, item 0 goes out and 2
      // stays.
      deliverPosted_ = false;
      if (delivered_ >= int(done_.size()) || !done_[size_t(delivered_)])
        return;
      outcome = std::move(done_[size_t(delivered_)]);
      done_[size_t(delivered_)].reset();
      ++delivered_;
    }
    LogOutcome(*outcome);
    emit OutcomeReady(*outcome);
  }
}

void TScanRun::LogOutcome(const TScanOutcome& outcome)
{
  for (const QString& text : outcome.errors)
    if (!text.isEmpty() && !logged_.contains(text)) {
      logged_.insert(text);
      LogError(text);
    }
  for (const QString& text : outcome.reports)
    if (!text.isEmpty() && !logged_.contains(text)) {
      logged_.insert(text);
      LogInfo(text);
    }
}

void TScanRun::Finish()
{
  // A slot of OutcomeReady that calls Wait during the last delivery comes back here, and
  // finishing_ turns it away.
  if (!running_ || finishing_)
    return;
  finishing_ = true;
  for (std::thread& t : threads_)
    if (t.joinable())
      t.join();
  threads_.clear();
  // After the join no worker can fill a slot, so this pass takes what is finished even if its
  // queued call has not run.
  DeliverReady();
  // Cleared before Finished is emitted, so that a slot can call Start at once.
  running_ = false;
  const bool stopped = delivered_ < int(items_.size());
  items_.clear();
  factory_ = nullptr;
  emit Finished(stopped);
}

void TScanRun::Wait(bool stop)
{
  if (stop)
    Stop();
  Finish();
}
