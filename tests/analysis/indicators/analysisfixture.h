#pragma once
// A chart box over bars in memory, a time-study pane under it, and a main
// window stand-in with the shortcut switch and an alert list.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/mainwindowlink.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/log/log.h"
#include "feeds/alertlist.h"
#include "support/chartboxfixture.h"
#include "support/testchart.h"

class TMainWindowStandIn : public TAnalysisMainWindow {
public:
  bool ShortcutComputations() const override { return shortcut; }
  TAlertList* AlertList() const override { return const_cast<TAlertList*>(&alerts); }
  bool shortcut = false;
  TAlertList alerts;
};

class TLiveMemChart : public TMemChart {
public:
  using TMemChart::TMemChart;
  bool IsLive() const override { return live; }
  bool live = false;
};

// n bars of a wave with a slow rise; volume and open interest grow.
inline std::vector<THLCBar> WaveBars(int n)
{
  std::vector<THLCBar> bars;
  for (int i = 0; i < n; ++i) {
    const float c = 100 + 8 * std::sin(i * 0.3f) + 0.05f * i;
    bars.push_back({c - 0.4f, c + 1.2f + 0.1f * (i % 3), c - 1.1f, c, 1000.0f + 10 * i,
                    200.0f + 3 * i});
  }
  return bars;
}

class IndicatorTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    SetAnalysisMainWindow(&main_);
    debug_ = LogDebugEnabled();
    SetLogDebugEnabled(true);
  }
  void TearDown() override
  {
    SetAnalysisMainWindow(nullptr);
    SetLogDebugEnabled(debug_);
  }

  void OpenBars(const std::vector<THLCBar>& bars, int width = 600, int height = 300)
  {
    box_ = std::make_unique<TQvChartBox>();
    box_->resize(width, height);
    auto chart = std::make_unique<TLiveMemChart>(bars);
    chart_ = chart.get();
    box_->SetChart(std::move(chart));
    View().SetRange(1, int32_t(bars.size()));
    pane_ = std::make_unique<TQvTimeStudyBox>();
    pane_->SetChartBox(box_.get());
    pane_->resize(width, 120);
    pane_->show();
  }

  // The pane's picture with the analysis drawn on its scale.
  QImage RenderPane()
  {
    QImage image(pane_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPaintContext canvas(painter, image.logicalDpiX());
    pane_->RenderTo(canvas);
    return image;
  }

  // Whether a pixel of the colour lies within d pixels of (x, y).
  static bool InkNear(const QImage& image, int x, int y, QColor color, int d = 2)
  {
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
            image.pixelColor(px, py) == color)
          return true;
      }
    return false;
  }

  bool debug_ = false;
  TMainWindowStandIn main_;
  TLiveMemChart* chart_ = nullptr;
  std::unique_ptr<TQvTimeStudyBox> pane_;
};
