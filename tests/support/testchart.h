/*
 * Builds a chart from price rows held in memory, so a test needs no price file; bars are numbered
 * from 1 and dated on consecutive days.
 */
#pragma once
// A chart whose bars are given in memory.

#include <memory>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/chart.h"

struct THLCBar {
  float open, high, low, close, volume, openInterest;
};

class TMemChart : public TChart {
public:
  explicit TMemChart(const std::vector<THLCBar>& bars)
  {
    auto list = std::make_unique<TBarList>();
    int32_t n = 0;
    for (const THLCBar& b : bars) {
      TBar bar;
      bar.Date = 45000.0 + n;
      bar.Open = b.open;
      bar.High = b.high;
      bar.Low = b.low;
      bar.Close = b.close;
      bar.Volume = b.volume;
      bar.OpenInterest = b.openInterest;
      // The date above took n before this increment, so the first bar is number 1 on day 45000.
      bar.SetNumber(++n);
      list->AddBar(bar);
    }
    SetBars(std::move(list));
  }
};
