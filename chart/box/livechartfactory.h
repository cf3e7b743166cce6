#pragma once
// Live charts reach the chart box through factories that the feeds register
// by feed kind (1 QuoteCom, 2 eSignal, 3 Interactive Brokers).

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TChart;
class TQvChartBox;

struct TLiveChartArgs {
  QString Symbol;
  QString Interval;
  bool AllSessions = false;
  bool RequestByDays = false;
  int32_t NumberOfDays = 0;
  int32_t Count = 0;
  QChar IntervalLetter = QChar('I');
};

// Makes the chart and sets status (0 = success); a failed chart is freed.
using TLiveChartFactory =
    std::function<std::unique_ptr<TChart>(TQvChartBox& box, const TLiveChartArgs& args, int& status)>;
void RegisterLiveChartFactory(int32_t feedKind, TLiveChartFactory factory);
const TLiveChartFactory* LiveChartFactory(int32_t feedKind);
