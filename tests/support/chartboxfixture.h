#pragma once
// A chart box over a small daily price file in a temporary root.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "support/chartfixtures.h"

class TChartBoxFixture : public ::testing::Test {
protected:
  // Opens a chart of the given bars into a box of the given size; the view
  // shows every real bar.
  void Open(const std::vector<TFixtureBar>& bars, int width = 400, int height = 200, QChar type = QChar('D'))
  {
    root_.WriteFile(QStringLiteral("p.csv"), PriceFileText(bars, type == QChar('I')));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Test Chart"), QStringLiteral("p.csv"), type);
    box_ = std::make_unique<TQvChartBox>();
    box_->resize(width, height);
    if (withoutSwings_)
      box_->SetSwingsManager(nullptr);
    ASSERT_EQ(box_->OpenChart(false, chartNo_, QChar(' ')), 0);
    ASSERT_NE(box_->Chart(), nullptr);
    View().SetRange(1, box_->Chart()->BarCount());
  }

  // count weekday bars from Monday 2024-01-01; close 10 + i.
  void OpenDaily(int count, int width = 400, int height = 200)
  {
    Open(DailyBars(Weekdays(45292.0, count)), width, height);
  }

  TChartView& View() { return *box_->View(); }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<TQvChartBox> box_;
  // Opens the chart into a box without a swing manager (no swings at all).
  bool withoutSwings_ = false;
};
