// A chart box painted with its price and time axes, laid out as in a chart
// window: the axes take their scales from the chart's view.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "support/chartboxfixture.h"
#include "chart/box/chartboxpaint.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "chart/view/scalemath.h"
#include "chart/box/timebox.h"
#include "core/settings/qvinifile.h"

namespace {

constexpr int kChartWidth = 600;
constexpr int kChartHeight = 300;
constexpr int kAxisWidth = 80;
constexpr int kAxisHeight = 24;

const QFont kStripFont(QStringLiteral("DejaVu Sans"), 8);

bool Ink(const QImage& image, int x, int y)
{
  return image.pixelColor(x, y).lightness() < 100;
}

// A canvas in a strip's font, for the strip's label and mark queries.
struct TMeasure {
  explicit TMeasure(const QWidget& strip)
      : image(strip.size(), QImage::Format_ARGB32_Premultiplied), painter(&image),
        canvas(painter, image.logicalDpiX())
  {
    painter.setFont(strip.font());
  }
  QImage image;
  QPainter painter;
  TPaintContext canvas;
};

// The strip's picture as a fresh paint would make it.
QImage Fresh(TQvGraphBox& strip)
{
  QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(strip.palette().color(QPalette::Window));
  QPainter painter(&image);
  TPaintContext canvas(painter, strip.logicalDpiX());
  strip.RenderTo(canvas);
  return image;
}

// Navy pixels of an image: their bounding box, empty when none.
QRect NavyArea(const QImage& image)
{
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(0, 0, 128))
        area |= QRect(x, y, 1, 1);
  return area;
}

// A paint of the widget, as the window system would ask for it.
void PaintNow(QWidget& widget)
{
  (void)widget.grab();
}

}  // namespace

class ChartAxesTest : public TChartBoxFixture {
protected:
  // A 40-bar daily chart showing bars 1..30, its price axis on its right at its
  // height and its time axis below at its width, in one window.
  void Lay()
  {
    QvGlobals.LastPrice = false;  // its tag would cover the labels near the close
    OpenDaily(40, kChartWidth, kChartHeight);
    View().SetRange(1, 30);
    window_ = std::make_unique<QWidget>();
    window_->resize(kChartWidth + kAxisWidth, kChartHeight + kAxisHeight);
    box_->setParent(window_.get());
    box_->move(0, 0);
    price_ = new TQvPriceBox(window_.get());
    price_->setGeometry(kChartWidth, 0, kAxisWidth, kChartHeight);
    time_ = new TQvTimeBox(window_.get());
    time_->setGeometry(0, kChartHeight, kChartWidth, kAxisHeight);
    for (TQvGraphBox* strip : {static_cast<TQvGraphBox*>(price_), static_cast<TQvGraphBox*>(time_)}) {
      strip->SetChartBox(box_.get());
      strip->setFont(kStripFont);
    }
    box_->SetPriceBox(price_);
    box_->SetTimeBox(time_);
    window_->show();
  }

  void TearDown() override
  {
    if (box_) {
      box_->SetPriceBox(nullptr);
      box_->SetTimeBox(nullptr);
      box_->setParent(nullptr);
    }
    window_.reset();
    QvGlobals = savedGlobals_;
  }

  // The window's picture: the chart box first, then each strip through a
  // paint context of its own at its place.
  QImage Compose()
  {
    QImage image(window_->size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    for (TQvGraphBox* b : {static_cast<TQvGraphBox*>(box_.get()), static_cast<TQvGraphBox*>(price_),
                           static_cast<TQvGraphBox*>(time_)}) {
      painter.save();
      painter.translate(b->pos());
      painter.setClipRect(QRect(QPoint(0, 0), b->size()));
      TPaintContext canvas(painter, image.logicalDpiX());
      b->RenderTo(canvas);
      painter.restore();
    }
    return image;
  }

  TQvGlobals savedGlobals_ = QvGlobals;
  std::unique_ptr<QWidget> window_;
  TQvPriceBox* price_ = nullptr;
  TQvTimeBox* time_ = nullptr;
};

TEST_F(ChartAxesTest, AxesLineUpWithTheChartOnLinearAndLogScale)
{
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    Lay();
    box_->SetLogScale(log);
    const QImage image = Compose();
    const TChart& chart = *box_->Chart();

    // Bars where the view puts them: the high-low line ends at the high.
    for (int32_t i = 1; i <= 30; i += 7) {
      const TBar& b = chart.Bar(i);
      const int x = View().BarToPixel(i);
      const int high = View().PriceToPixel(b.High);
      EXPECT_TRUE(Ink(image, x, (high + View().PriceToPixel(b.Low)) / 2)) << i;
      EXPECT_TRUE(Ink(image, x, high)) << i;
      EXPECT_FALSE(Ink(image, x, high - 2)) << i;
    }

    // Price labels on the chart's rows: each tick is at the row the chart box
    // gives its price, and a bar whose high is that price tops out there.
    TMeasure m(*price_);
    const std::vector<TPriceLabel> labels = price_->AxisLabels(m.canvas);
    ASSERT_GE(labels.size(), 3u);
    int matched = 0;
    for (const TPriceLabel& l : labels) {
      EXPECT_EQ(l.row, View().PriceToPixel(l.price)) << l.price;
      EXPECT_TRUE(Ink(image, kChartWidth + 7, l.row)) << l.price;
      EXPECT_FALSE(Ink(image, kChartWidth + 7, l.row - 2)) << l.price;
      for (int32_t i = 1; i <= 30; ++i) {
        if (chart.Bar(i).High != l.price)
          continue;
        const int x = View().BarToPixel(i);
        EXPECT_TRUE(Ink(image, x, l.row)) << l.price;
        EXPECT_FALSE(Ink(image, x, l.row - 2)) << l.price;
        ++matched;
      }
    }
    EXPECT_GE(matched, 2);
    // Equal price steps give equal row steps on a linear scale; on a log
    // scale equal price ratios do.
    const size_t n = labels.size();
    const int lowGap = labels[0].row - labels[1].row;
    const int highGap = labels[n - 2].row - labels[n - 1].row;
    if (log) {
      const double lowRatio = std::log(double(labels[1].price) / labels[0].price);
      const double highRatio = std::log(double(labels[n - 1].price) / labels[n - 2].price);
      EXPECT_NEAR(lowGap / lowRatio, highGap / highRatio, 0.1 * lowGap / lowRatio);
    } else {
      EXPECT_LE(std::abs(lowGap - highGap), 1);
    }

    // Time ticks under their bars.
    TMeasure t(*time_);
    const std::vector<TTimeMark> marks = time_->AxisMarks(t.canvas);
    ASSERT_GE(marks.size(), 3u);
    for (const TTimeMark& mark : marks) {
      const int x = time_->BarPixel(mark.bar);
      EXPECT_EQ(x, View().BarToPixel(mark.bar)) << mark.bar;
      EXPECT_TRUE(Ink(image, x, kChartHeight + 2)) << mark.bar;
      EXPECT_FALSE(Ink(image, x - 3, kChartHeight + 2)) << mark.bar;
      const TBar& b = chart.Bar(mark.bar);
      EXPECT_TRUE(Ink(image, x, (View().PriceToPixel(b.High) + View().PriceToPixel(b.Low)) / 2))
          << mark.bar;
    }
    EXPECT_TRUE(Ink(image, kChartWidth / 2 + 1, kChartHeight));  // the axis's top line
    TearDown();
  }
}

TEST_F(ChartAxesTest, PaintingTheChartMakesTheStripsFollowAScrollOrZoom)
{
  Lay();
  PaintNow(*box_);
  PaintNow(*price_);
  PaintNow(*time_);
  const QImage priceBefore = price_->Picture();
  const QImage timeBefore = time_->Picture();
  ASSERT_FALSE(priceBefore.isNull());
  ASSERT_FALSE(timeBefore.isNull());
  EXPECT_EQ(timeBefore, Fresh(*time_));

  struct TStep {
    const char* name;
    void (*move)(TChartView&);
  } steps[] = {
      {"scroll", [](TChartView& v) { v.ScrollTo(9); }},
      {"zoom", [](TChartView& v) { v.SetRange(20, 35); }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    const QImage priceOld = price_->Picture();
    const QImage timeOld = time_->Picture();
    step.move(View());
    // The strips keep their pictures until the chart box paints.
    PaintNow(*time_);
    PaintNow(*price_);
    EXPECT_EQ(time_->Picture(), timeOld);
    EXPECT_EQ(price_->Picture(), priceOld);

    box_->Invalidate();
    PaintNow(*box_);
    PaintNow(*price_);
    PaintNow(*time_);
    const QImage priceNow = price_->Picture();
    const QImage timeNow = time_->Picture();
    EXPECT_NE(timeNow, timeOld);
    EXPECT_NE(priceNow, priceOld);
    EXPECT_EQ(timeNow, Fresh(*time_));
    EXPECT_EQ(priceNow, Fresh(*price_));

    TMeasure t(*time_);
    const std::vector<TTimeMark> marks = time_->AxisMarks(t.canvas);
    ASSERT_FALSE(marks.empty());
    EXPECT_GE(marks.front().bar, View().FirstVisibleBar());
    for (const TTimeMark& mark : marks)
      EXPECT_TRUE(Ink(timeNow, View().BarToPixel(mark.bar), 2)) << mark.bar;
    TMeasure m(*price_);
    const std::vector<TPriceLabel> labels = price_->AxisLabels(m.canvas);
    ASSERT_FALSE(labels.empty());
    for (const TPriceLabel& l : labels)
      EXPECT_TRUE(Ink(priceNow, 7, View().PriceToPixel(l.price))) << l.price;
  }
}

TEST_F(ChartAxesTest, CrosshairTagsItsPriceAndBarOnTheAxes)
{
  Lay();
  PaintNow(*box_);
  struct TPoint {
    int32_t bar;
    float price;
  } points[] = {{12, 25.0f}, {20, 31.0f}};
  for (const TPoint& pt : points) {
    const int x = View().BarToPixel(pt.bar);
    const int y = View().PriceToPixel(pt.price);
    MoveCrosshair(*box_, x, y);

    ASSERT_EQ(price_->Overlays().Items().size(), 1u);
    const TOverlayItem& tag = price_->Overlays().Items()[0];
    EXPECT_EQ(tag.layer, olPriceTag);
    EXPECT_EQ(tag.text, price_->PriceTagText(View().PixelToPrice(y)));
    const QRect priceTag = NavyArea(price_->grab().toImage());
    ASSERT_FALSE(priceTag.isEmpty());
    EXPECT_LE(std::abs(priceTag.center().y() - y), 2) << pt.bar;
    EXPECT_EQ(priceTag.left(), 6);

    bool dateTag = false;
    for (const TOverlayItem& item : time_->Overlays().Items()) {
      EXPECT_EQ(item.layer, olDateTag);
      if (item.kind == TOverlayKind::Tag) {
        EXPECT_EQ(item.text, time_->DateTagText(pt.bar));
        dateTag = true;
      }
    }
    EXPECT_TRUE(dateTag);
    const QRect dateArea = NavyArea(time_->grab().toImage());
    ASSERT_FALSE(dateArea.isEmpty());
    EXPECT_LE(std::abs(dateArea.center().x() - x), 2) << pt.bar;
  }

  RedrawCrosshair(*box_);
  EXPECT_EQ(price_->Overlays().Items().size(), 1u);
  EraseCrosshair(*box_);
  EXPECT_FALSE(price_->Overlays().HasLayer(olPriceTag));
  EXPECT_FALSE(time_->Overlays().HasLayer(olDateTag));
  EXPECT_TRUE(NavyArea(price_->grab().toImage()).isEmpty());
  EXPECT_TRUE(NavyArea(time_->grab().toImage()).isEmpty());
}

TEST_F(ChartAxesTest, PrintPaintsTheStripsIntoTheirPrinterAreas)
{
  Lay();
  // A page at twice the screen's resolution.
  QImage page(1500, 800, QImage::Format_RGB32);
  page.setDotsPerMeterX(page.dotsPerMeterX() * 2);
  page.setDotsPerMeterY(page.dotsPerMeterY() * 2);
  page.fill(Qt::green);
  const int screenDpi = page.logicalDpiX() / 2;
  const QRect chartArea(QPoint(40, 30), QSize(1200, 600));
  price_->SetPrintRect(1240, 30, 1400, 630);
  time_->SetPrintRect(40, 630, 1240, 678);
  {
    QPainter painter(&page);
    TPaintContext canvas(painter, screenDpi, chartArea);
    box_->RenderTo(canvas);
  }
  // The chart's background fills its own printer area and nothing else.
  EXPECT_EQ(page.pixelColor(20, 15), QColor(Qt::green));
  EXPECT_EQ(page.pixelColor(41, 31), ColorToQColor(box_->BackgroundColor()));
  // Price axis: its line at s(6) from its left, down its middle; nothing of
  // it spills past its area.
  EXPECT_TRUE(Ink(page, 1240 + 12, 330));
  for (int y = 0; y < page.height(); ++y)
    EXPECT_EQ(page.pixelColor(1450, y), QColor(Qt::green)) << y;
  // Time axis: top line across, ticks of a printer's sixteenth of an inch at
  // the printed columns of their bars.
  EXPECT_TRUE(Ink(page, 640, 630));
  const double origin = View().XOrigin();
  const double span = View().XSpan();
  int ticks = 0;
  for (int32_t bar = 2; bar <= 29; ++bar) {
    const int x = 40 + RoundToInt((bar - origin) * 1200 / span);
    EXPECT_FALSE(Ink(page, x - 5, 636)) << bar;
    ticks += Ink(page, x, 636) && Ink(page, x, 630 + page.logicalDpiY() / 16);
  }
  EXPECT_GE(ticks, 4);
  // The strips leave the chart's pen alone: the bars after them still print.
  const int x = 40 + RoundToInt((15 - origin) * 1200 / span);
  int ink = 0;
  for (int y = 30; y < 630; ++y)
    ink += Ink(page, x, y);
  EXPECT_GT(ink, 5);
}
