#pragma once
// A scan over many charts on a pool of worker threads. The caller hands a list
// of items (chart numbers, or copies of open charts made on the GUI thread) and
// a factory of workers; each thread makes its own worker and owns everything it
// touches. Outcomes come back to the GUI thread in list order: an outcome is
// delivered once every item before it is done. Stop starts no further item, so
// a stopped run delivers exactly what a one-worker run over a prefix would.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/data/chart.h"

class TChartRec;

// One thing to scan: a chart number, and for a workspace run the window it
// came from and a copy of its chart (moved to the worker that takes it).
struct TScanItem {
  int32_t chartNo = 0;
  QString windowId;
  std::unique_ptr<TChart> chart;
  char compression = 0;   // 'W' or 'M': open the record's daily data compressed
  std::shared_ptr<const TChartRec> record;   // read beforehand by ReadScanRecords
};

// Reads the records of the items' charts in one pass over the store (items
// with a chart copy need none); an item left without one is opened as before.
void ReadScanRecords(std::vector<TScanItem>& items);
// Opens the item's chart from its record read beforehand, else from the store.
std::unique_ptr<TChart> OpenItemChart(const TScanItem& item, const TLoadRequest& request, bool& ok);

// One result row: the cell texts and what a click on it needs.
struct TScanRow {
  QStringList cells;
  int32_t chartNo = 0;
  int32_t degree = 0;
  QString windowId;
  QVariantList data;   // anything else a caller keeps with the row
};

// What one item gave.
struct TScanOutcome {
  int32_t index = 0;     // position in the list
  int32_t chartNo = 0;
  QString windowId;
  std::vector<TScanRow> rows;
  QStringList errors;    // logged at error level, once per text in a run
  QStringList reports;   // formula reports, logged at info level, once per text
};

// The per-thread part of a scan: made on its worker thread, used only there.
class TScanWorker {
public:
  virtual ~TScanWorker() = default;
  // Scans one item and fills the outcome. An exception leaves the outcome
  // without rows and logs its text.
  virtual void Scan(TScanItem& item, TScanOutcome& outcome) = 0;
};
using TScanWorkerFactory = std::function<std::unique_ptr<TScanWorker>()>;

// Worker count of a run: the number of cores (at least 1).
int DefaultScanWorkerCount();

class TScanRun : public QObject {
  Q_OBJECT

public:
  explicit TScanRun(QObject* parent = nullptr);
  ~TScanRun() override;   // stops and waits

  // 0 (the default): one worker per core.
  void SetWorkerCount(int n) { workerCount_ = n; }
  int WorkerCount() const;

  // Starts the run; false (and nothing happens) while one is running.
  bool Start(std::vector<TScanItem> items, TScanWorkerFactory factory);
  bool IsRunning() const { return running_; }
  // No item is started after this; the run ends when the current ones finish.
  void Stop();
  bool StopRequested() const { return stop_.load(); }
  // Stops (when asked), waits for the workers and delivers what is finished
  // before returning; Finished is emitted when a run was going.
  void Wait(bool stop);
  // Items delivered so far in the current or last run.
  int Delivered() const { return delivered_; }

  // Logs an outcome's errors and reports on the GUI thread, each text once per
  // run (the run does this before OutcomeReady).
  void LogOutcome(const TScanOutcome& outcome);

signals:
  void OutcomeReady(const TScanOutcome& outcome);
  // stopped: Stop was asked before every item was delivered.
  void Finished(bool stopped);

private:
  void WorkerLoop(uint64_t generation);
  void DeliverReady();
  void Finish();

  int workerCount_ = 0;
  uint64_t generation_ = 0;   // GUI thread; a stale Finish of an earlier run is dropped
  bool running_ = false;
  bool finishing_ = false;
  std::vector<TScanItem> items_;
  TScanWorkerFactory factory_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<int> next_{0};

  std::mutex lock_;
  std::vector<std::optional<TScanOutcome>> done_;   // by index, under lock_
  int workersLeft_ = 0;                              // under lock_
  bool deliverPosted_ = false;                       // under lock_

  int delivered_ = 0;   // GUI thread only
  QSet<QString> logged_;
};
