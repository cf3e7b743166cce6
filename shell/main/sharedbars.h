#pragma once
// Bars that another program shares with the main window, and the main
// window's registration with the quote collector. Senders reach the window
// through a local endpoint of the installation; each frame fills one record of
// the shared array and announces it with its kind and index.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sharedbarframes.h"

class TBar;
class TSharedBarEndpoint;

// Where a shared bar goes: the chart windows showing its series (true when one
// took it), else the alerts of its symbol and interval.
struct TSharedBarRoutes {
  std::function<bool(const QString& seriesName, const TBar& bar, bool newBar)> ToCharts;
  std::function<void(const QString& symbol, const QString& interval, const TBar& bar)> ToAlerts;
};

class TSharedBars {
public:
  explicit TSharedBars(TSharedBarRoutes routes);
  ~TSharedBars();

  // Opens the endpoint under the name; false (with a log line) when it cannot.
  bool OpenEndpoint(const QString& name);
  QString EndpointName() const;

  // One frame from the endpoint: a bar frame fills its record and is handled,
  // a dropped one is logged.
  void TakeFrame(const TSharedBarFrameEvent& frame);
  // The record at the index as announced with its kind.
  void HandleBarUpdate(int32_t kind, int32_t index);
  // The stored record of an index in range (tests and senders' checks).
  const QByteArray& Record(int index) const { return records_[size_t(index)]; }

  // The collector is told only when its endpoint answers; the handle it gets
  // is this window's endpoint name.
  void RegisterWithCollector();
  void UnregisterFromCollector();
  bool CollectorRegistered() const { return collectorRegistered_; }
  // The collector's answers to the two registrations were above 0.
  bool FileNotices() const { return fileNotices_; }
  bool RecordNotices() const { return recordNotices_; }
  void SetCollectorEndpoint(const QString& name) { collector_ = name; }

private:
  TSharedBarRoutes routes_;
  std::unique_ptr<TSharedBarEndpoint> endpoint_;
  std::array<QByteArray, kSharedBarArrayCount> records_;
  QString collector_;
  bool collectorRegistered_ = false;
  bool fileNotices_ = false;
  bool recordNotices_ = false;
};
