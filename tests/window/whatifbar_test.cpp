/*
 * Drives the what-if bar dialog of a chart window from opening to result. WhatIfBar() runs the
 * dialog modally, so each test first queues its answer with OnNextForm, then calls WhatIfBar(),
 * and afterwards compares the chart's last bar with prices noted beforehand. The fixture's Open()
 * loads 30 weekday bars made from a base price, which lets one test work below zero.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/widgets/priceedit.h"
#include "support/chartfixtures.h"
#include "window/chartchildwindow.h"
#include "window/setbarpricesform.h"

namespace {

// Runs `answer` on the next "Set What-If Bar Prices" dialog.
void OnNextForm(std::function<void(TSetBarPricesForm&)> answer)
{
  // The zero timer fires once an event loop runs, here the dialog's own, so it has to be queued
  // before the dialog opens. `answer` is captured by copy because this function has returned by
  // then. A modal widget of another type is closed as well, or the test would wait in its loop.
  QTimer::singleShot(0, [answer] {
    auto* form = qobject_cast<TSetBarPricesForm*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "no dialog";
      if (QWidget* w = QApplication::activeModalWidget())
        w->close();
      return;
    }
    answer(*form);
  });
}

struct TPrices {
  float open, high, low, close;
};

// Returns copies, so the noted prices stay put while the bar itself is edited or removed.
TPrices LastPrices(const TChart& chart)
{
  const TBar& b = chart.LastBar();
  return {b.Open, b.High, b.Low, b.Close};
}

class WhatIfBarTest : public ::testing::Test {
protected:
  void Open(float base)
  {
    root_.WriteFile(QStringLiteral("w.csv"),
                    PriceFileText(DailyBars(Weekdays(EncodeDate(2024, 3, 4), 30), base), false));
    const int32_t chartNo = AddChartRecord(root_, QStringLiteral("WhatIf"), QStringLiteral("w.csv"));
    window_ = std::make_unique<TChartChildWindow>();
    TOpenChartRequest r;
    r.ChartNumber = chartNo;
    ASSERT_TRUE(window_->OpenChart(r));
    window_->resize(700, 400);
    window_->show();
    // Counted before a what-if bar exists, so realBars_ + 1 later means exactly one added bar.
    realBars_ = window_->Chart()->BarCount();
  }
  TChart& Chart() { return *window_->Chart(); }

  TTempRoot root_;
  std::unique_ptr<TChartChildWindow> window_;
  int32_t realBars_ = 0;
};

TEST_F(WhatIfBarTest, OkKeepsTheEditedBarAndASecondRunReusesIt)
{
  Open(10.0f);
  const TPrices last = LastPrices(Chart());
  OnNextForm([&](TSetBarPricesForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Set What-If Bar Prices"));
    EXPECT_EQ(f.Denominator(), Chart().PriceDenominator());
    EXPECT_FALSE(f.denomLabel->isVisible());
    EXPECT_EQ(Chart().BarCount(), realBars_ + 1);
    EXPECT_NEAR(f.ClosePriceEdit->Value(), last.close, 1e-4);
    // Each change reaches the chart at once.
    f.ClosePriceEdit->WholeEdit()->selectAll();
    QTest::keyClicks(f.ClosePriceEdit->WholeEdit(), QStringLiteral("45"));
    EXPECT_FLOAT_EQ(Chart().LastBar().Close, 45.0f);
    // The whole part of the high stays and 75 becomes .75: a high of 12.30 would end as 12.75.
    f.HighPriceEdit->FractionEdit()->setText(QStringLiteral("75"));
    f.OkButton->click();
  });
  window_->WhatIfBar();
  ASSERT_TRUE(Chart().ProvisionalPending());
  EXPECT_EQ(Chart().BarCount(), realBars_ + 1);
  TPrices edited = LastPrices(Chart());
  EXPECT_FLOAT_EQ(edited.close, 45.0f);
  EXPECT_FLOAT_EQ(edited.high, std::trunc(last.high) + 0.75f);   // typed fraction taken by "Ok"
  EXPECT_FLOAT_EQ(edited.open, last.open);
  EXPECT_FLOAT_EQ(edited.low, last.low);

  OnNextForm([&](TSetBarPricesForm& f) {
    EXPECT_FLOAT_EQ(float(f.ClosePriceEdit->Value()), 45.0f);
    f.OkButton->click();
  });
  window_->WhatIfBar();
  EXPECT_EQ(Chart().BarCount(), realBars_ + 1);
  EXPECT_FLOAT_EQ(Chart().LastBar().Close, 45.0f);
}

TEST_F(WhatIfBarTest, RemoveBarDropsTheBarAndItsPrices)
{
  Open(10.0f);
  const TPrices last = LastPrices(Chart());
  OnNextForm([](TSetBarPricesForm& f) {
    // The close is changed before the removal, so an edit that leaked into the last real bar would
    // show in the comparisons below.
    f.ClosePriceEdit->WholeUp()->click();
    f.RemoveButton->click();
  });
  window_->WhatIfBar();
  EXPECT_FALSE(Chart().ProvisionalPending());
  EXPECT_EQ(Chart().BarCount(), realBars_);
  const TPrices now = LastPrices(Chart());
  EXPECT_FLOAT_EQ(now.close, last.close);
  EXPECT_FLOAT_EQ(now.open, last.open);
  EXPECT_GE(window_->ChartBox()->View()->LastVisibleBar(), realBars_);
}

TEST_F(WhatIfBarTest, EditingOnePriceOfANegativeBarKeepsTheOthers)
{
  Open(-40.0f);
  const TPrices last = LastPrices(Chart());
  // With the high below zero, all four prices of the bar are negative.
  ASSERT_LT(last.high, 0.0f);
  OnNextForm([](TSetBarPricesForm& f) {
    // One step up adds a hundredth to the size of the price, not to its value: -40.25 would become
    // -40.26.
    f.ClosePriceEdit->FractionUp()->click();
    f.OkButton->click();
  });
  window_->WhatIfBar();
  const TPrices edited = LastPrices(Chart());
  EXPECT_FLOAT_EQ(edited.open, last.open);
  EXPECT_FLOAT_EQ(edited.high, last.high);
  EXPECT_FLOAT_EQ(edited.low, last.low);
  EXPECT_NEAR(edited.close, last.close - 0.01f, 1e-4);   // the fraction grows away from 0
}

}  // namespace
