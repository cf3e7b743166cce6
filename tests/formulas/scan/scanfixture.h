/*
 * Builds charts in memory from dates and prices, without a price file or a chart record.
 * ClosesChart makes flat bars, and the TScanChart constructor numbers them from 1 in the order
 * given, without sorting, and hands the finished list to the base class.
 */
#pragma once
// Charts of given dates and prices for the scan tests.

#include <memory>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/time/datetime.h"

struct TScanBar {
  TDateTime date;
  float open, high, low, close;
};

class TScanChart : public TChart {
public:
  TScanChart(const std::vector<TScanBar>& bars, char interval)
  {
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat(interval, 2);
    int32_t n = 0;
    for (const TScanBar& b : bars) {
      TBar bar;
      bar.Date = b.date;
      bar.Open = b.open;
      bar.High = b.high;
      bar.Low = b.low;
      bar.Close = b.close;
      bar.SetNumber(++n);
      list->AddBar(bar);
    }
    SetBars(std::move(list));
  }
};

// Bars on the dates, every price the close.
inline std::unique_ptr<TScanChart> ClosesChart(const std::vector<TDateTime>& dates,
                                               const std::vector<float>& closes, char interval)
{
  std::vector<TScanBar> bars;
  for (size_t i = 0; i < dates.size(); ++i) {
    // With no closes the prices run 10, 11, 12 and so on; otherwise closes needs an entry for each
    // date.
    const float c = closes.empty() ? 10.0f + float(i) : closes[i];
    bars.push_back({dates[i], c, c, c, c});
  }
  return std::make_unique<TScanChart>(bars, interval);
}
