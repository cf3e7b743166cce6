/*
 * Paints chart boxes into images and compares pixels, or the overlay items left behind, with
 * positions taken from the box's own view. Render paints without showing the widget; the tests of
 * repainting and of paint order go through show and grab instead. Small study and analysis classes
 * feed known hits, lines and counts to the box, which then owns them. Scale, bar type and range
 * have to be set before painting, because the expected pixels are read from the view at the scale
 * of the picture.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <utility>

#include "analysis/hits.h"
#include "analysis/qvanalysis.h"
#include "analysis/study.h"
#include "chart/box/chartboxpaint.h"
#include "chart/box/hotbar.h"
#include "chart/box/paintcontext.h"
#include "core/settings/qvinifile.h"
#include "support/chartboxfixture.h"

namespace {

using TChartBoxPaintTest = TChartBoxFixture;

// The path counts only with barsOnly, since RenderTo is given none. That branch replaces the green
// with the box background, so a pixel of another colour is bar or marker ink, and it calls
// Recalculate itself because DrawBars is called directly.
QImage Render(TQvChartBox& box, TBarDrawPath path = TBarDrawPath::Auto, bool barsOnly = false)
{
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(Qt::green);
  QPainter painter(&image);
  TPaintContext canvas(painter, image.logicalDpiX());
  if (barsOnly) {
    image.fill(ColorToQColor(box.BackgroundColor()));
    box.View()->Recalculate();
    DrawBars(box, canvas, path);
  } else {
    box.RenderTo(canvas);
  }
  return image;
}

QRgb Rgb(TColor c) { return ColorToQColor(c).rgb(); }

// Hits given by the test, added by a scan.
class TFixedHits : public TStudy {
public:
  explicit TFixedHits(std::vector<std::pair<int32_t, uint8_t>> hits)
      : TStudy(QStringLiteral("Fixed"), QString()), hits_(std::move(hits))
  {
  }
  std::unique_ptr<TStudyResult> Evaluate(TChart*, int32_t) override { return nullptr; }
  int Scan(TChart*, int32_t, THits& hits, int32_t) override
  {
    // Cleared first, so that a second scan gives the same hits and not twice as many.
    hits.Clear();
    for (const auto& [bar, kind] : hits_)
      AddHit(hits, bar, kind);
    return hits.Count();
  }

private:
  std::vector<std::pair<int32_t, uint8_t>> hits_;
};

// Probes pixels at the rows PriceToPixel gives for the same bar. Rows grow downward, so a rising
// bar has high < close < open < low, and the asserts make sure these rows differ before colours
// are judged.
TEST_F(TChartBoxPaintTest, EveryBarTypeDrawsWhereTheViewPutsItsPrices)
{
  OpenDaily(20, 400, 300);
  const TChartColors& c = box_->Colors();
  const TChart& chart = *box_->Chart();
  for (bool log : {false, true}) {
    for (int type = 0; type <= 4; ++type) {
      SCOPED_TRACE(testing::Message() << (log ? "log" : "linear") << " type " << type);
      box_->SetLogScale(log);
      box_->State().SetBarType(type);
      View().SetRange(3, 18);
      const QImage image = Render(*box_);
      const TChartView& v = View();
      for (int32_t i = 4; i <= 18; i += 7) {
        SCOPED_TRACE(i);
        const TBar& b = chart.Bar(i);
        const int x = v.BarToPixel(i);
        const int high = v.PriceToPixel(b.High), low = v.PriceToPixel(b.Low);
        const int open = v.PriceToPixel(b.Open), close = v.PriceToPixel(b.Close);
        ASSERT_LT(high, close);
        ASSERT_LT(close, open);
        ASSERT_LT(open, low);
        EXPECT_EQ(image.pixel(x, high - 3), Rgb(c.ChartBackground));
        switch (type) {
        case 0:  // candles: black wick, rising body in the candle-up colour
          EXPECT_EQ(image.pixel(x, high), Rgb(clBlack));
          EXPECT_EQ(image.pixel(x, low), Rgb(clBlack));
          ASSERT_GT(open - close, 2);  // a body tall enough to show its colour
          // One column right of the centre, to keep clear of the wick, and halfway between the
          // open and close rows.
          EXPECT_EQ(image.pixel(x + 1, (open + close) / 2), Rgb(c.CandleUp));
          break;
        case 1:  // close line through the closes
          EXPECT_EQ(image.pixel(x, close), Rgb(c.Foreground));
          EXPECT_EQ(image.pixel(x, high), Rgb(c.ChartBackground));
          break;
        case 2:
          EXPECT_EQ(image.pixel(x, high), Rgb(c.Foreground));
          EXPECT_EQ(image.pixel(x, low), Rgb(c.Foreground));
          EXPECT_EQ(image.pixel(x - 3, open), Rgb(c.Foreground));
          EXPECT_EQ(image.pixel(x + 3, close), Rgb(c.Foreground));
          break;
        case 3:  // colour bars: range in the background colour, open-close rising
          EXPECT_EQ(image.pixel(x, high), Rgb(c.ColorBarBackground));
          EXPECT_EQ(image.pixel(x, (open + close) / 2), Rgb(c.ColorBarIncreasing));
          EXPECT_EQ(image.pixel(x + 3, close), Rgb(c.ColorBarIncreasing));
          break;
        case 4: {  // by period: odd weeks period 1, even weeks period 2
          // Day numbers divided by 7 change on Saturdays, so Monday to Friday share one number.
          // The Monday 45292 gives 6470, even, and takes Period2; the next Monday, 45299, gives
          // 6471 and takes Period1.
          const int64_t week = int64_t(std::floor(b.Date)) / 7;
          EXPECT_EQ(image.pixel(x, (high + low) / 2), Rgb(week % 2 ? c.Period1 : c.Period2));
          break;
        }
        }
      }
    }
  }
}

// The chart opens with 20 bars, yet the range ends at bar 30: bar 25 lies in the future part and
// bar 15 in the data. White is not among the colours set, so it cannot come from them.
TEST_F(TChartBoxPaintTest, CloseLineShowsFutureBarsInWhite)
{
  OpenDaily(20, 400, 300);
  box_->SetColors(clGray, clBlack, clSilver, clBlue, clOlive, clGray, clRed, clGreen);
  box_->State().SetBarType(1);
  ASSERT_GT(box_->Chart()->TotalBarCount(), 30);
  View().SetRange(11, 30);
  const QImage image = Render(*box_);
  const TChartView& v = View();
  const int x = v.BarToPixel(25);
  EXPECT_EQ(image.pixel(x, v.PriceToPixel(box_->Chart()->Bar(25).Close)), Rgb(clWhite));
  const int xr = v.BarToPixel(15);
  EXPECT_EQ(image.pixel(xr, v.PriceToPixel(box_->Chart()->Bar(15).Close)), Rgb(clBlack));
}

// Kinds 0 and 1 give blocks above the high and below the low, 3 and 4 carets below the low and
// above the high, and 6 no marker.
TEST_F(TChartBoxPaintTest, HitMarkersSitAtTheirBars)
{
  OpenDaily(20, 400, 300);
  box_->SetStudy(std::make_unique<TFixedHits>(std::vector<std::pair<int32_t, uint8_t>>{
                     {5, 0}, {8, 1}, {11, 3}, {14, 4}, {17, 6}}),
                 QStringLiteral("Fixed"));
  box_->RunStudy();
  ASSERT_NE(box_->Hits(), nullptr);
  const QImage image = Render(*box_);
  const TChartView& v = View();
  const TChart& chart = *box_->Chart();
  // The middle of a block is g + h / 2 = 4 rows from the price, the tip of a caret only g = 2
  // rows.
  const int h = 4, g = 2;
  // Reads the pixel in the bar's column, dy rows from its high or low; a negative dy goes up.
  auto at = [&](int32_t bar, bool high, int dy) {
    const float price = high ? chart.Bar(bar).High : chart.Bar(bar).Low;
    return image.pixel(v.BarToPixel(bar), v.PriceToPixel(price) + dy);
  };
  EXPECT_EQ(at(5, true, -g - h / 2), Rgb(clFuchsia));  // block above the high
  EXPECT_EQ(at(8, false, g + h / 2), Rgb(clFuchsia));  // block below the low
  EXPECT_EQ(at(11, false, g), Rgb(clBlue));            // caret tip below the low
  EXPECT_EQ(at(14, true, -g), Rgb(clBlue));            // caret tip above the high
  for (int dy = -h - g - 2; dy <= h + g + 2; ++dy) {
    EXPECT_NE(at(17, true, dy), Rgb(clFuchsia));
    EXPECT_NE(at(17, false, dy), Rgb(clBlue));
  }
  EXPECT_NE(at(6, true, -g - h / 2), Rgb(clFuchsia));
}

// Twenty bars about four pixels apart: the open tick of the bar after a hit
// reaches into the hit's marker.
std::vector<TFixtureBar> CrowdedBars(float nextOpen)
{
  // Element 5 is bar 6, as chart bars count from 1. Its high of 22 leaves room for an open above
  // the 20 of bar 5, and keeps the price range at 10 to 22 for an open inside it.
  std::vector<TFixtureBar> bars = DailyBars(Weekdays(45292.0, 20));
  for (TFixtureBar& b : bars) {
    b.open = b.close = 15;
    b.high = 20;
    b.low = 10;
  }
  bars[5].high = 22;
  bars[5].open = nextOpen;
  return bars;
}

// The price that meets the block's row depends on the scale, so the chart is opened twice: first
// with an open of 15, to turn the row into a price, then with that price as the open. High and low
// stay the same, so the scale should too, which the assert on blockRow checks.
TEST_F(TChartBoxPaintTest, HitMarkersAreDrawnAfterTheirBarAndBeforeTheNext)
{
  // A block above the high of bar 5; bar 6 opens on one of the block's rows.
  Open(CrowdedBars(15), 80, 300);
  const int32_t blockRow = View().PriceToPixel(20) - 2 - 2;  // anchor - g - h / 2
  const float open = View().PixelToPrice(blockRow);
  Open(CrowdedBars(open), 80, 300);
  ASSERT_EQ(View().PriceToPixel(open), blockRow);
  box_->SetStudy(std::make_unique<TFixedHits>(std::vector<std::pair<int32_t, uint8_t>>{{5, 0}}),
                 QStringLiteral("Fixed"));
  box_->RunStudy();
  const int x5 = View().BarToPixel(5);
  const int x6 = View().BarToPixel(6);
  ASSERT_LE(x6 - 3, x5 + 2);  // the tick reaches the block
  for (TBarDrawPath path : {TBarDrawPath::EveryBar, TBarDrawPath::Columns}) {
    const QImage image = Render(*box_, path, true);
    EXPECT_EQ(image.pixel(x5 + 2, blockRow), Rgb(box_->ForegroundColor()));  // bar 6 over it
    EXPECT_EQ(image.pixel(x5 - 2, blockRow), Rgb(clFuchsia));
    EXPECT_EQ(image.pixel(x5, blockRow - 1), Rgb(clFuchsia));
  }
}

TEST_F(TChartBoxPaintTest, HitMarkersScaleTheirPenWithTheDevice)
{
  OpenDaily(20, 400, 300);
  box_->SetStudy(std::make_unique<TFixedHits>(std::vector<std::pair<int32_t, uint8_t>>{{11, 3}}),
                 QStringLiteral("Fixed"));
  box_->RunStudy();
  // The same box on a device of twice the screen's resolution.
  const auto blue = [&](int factor) {
    QImage image(box_->size(), QImage::Format_RGB32);
    // More dots per metre raise the logical DPI of the image, while its size in pixels stays the
    // same.
    image.setDotsPerMeterX(image.dotsPerMeterX() * factor);
    image.setDotsPerMeterY(image.dotsPerMeterY() * factor);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Dividing by factor hands over the screen's DPI. At factor 2 the device thus has twice the
    // resolution the context is told, and that is the ratio the marker must follow.
    TPaintContext canvas(painter, image.logicalDpiX() / factor);
    box_->View()->Recalculate();
    DrawBars(*box_, canvas, TBarDrawPath::EveryBar);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, y) == Rgb(clBlue);
    return count;
  };
  const int one = blue(1);
  const int two = blue(2);
  ASSERT_GT(one, 5);
  // Twice the size drawn with a pen twice as wide: about four times the ink.
  EXPECT_GT(two, 3 * one);
}

// Top and bottom row of non-background pixels in every column.
std::vector<std::pair<int, int>> ColumnExtents(const QImage& image, QRgb back)
{
  // A column of nothing but background gives {-1, -1}, by which the caller tells drawn columns
  // from blank ones.
  std::vector<std::pair<int, int>> out;
  for (int x = 0; x < image.width(); ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) != back) {
        if (top < 0)
          top = y;
        bottom = y;
      }
    }
    out.emplace_back(top, bottom);
  }
  return out;
}

// 3000 bars in 300 pixels put about ten bars on a column. The EveryBar picture is the measure:
// Columns must reach the same top and bottom row.
TEST_F(TChartBoxPaintTest, ColumnPathDrawsTheExtentsOfEveryBar)
{
  // Bars swing widely against their drift, so neighbouring ticks stay inside
  // each column's range.
  std::vector<TFixtureBar> bars;
  const auto days = Weekdays(40000.0, 3000);
  for (size_t i = 0; i < days.size(); ++i) {
    // High and low lie 8 to either side of mid, and wobble keeps open and close within 4 of it, so
    // inside the bar.
    const float mid = 100.0f + 30.0f * std::sin(float(i) / 1500.0f);
    const float wobble = 4.0f * std::sin(float(i) * 1.7f);
    bars.push_back({days[i], mid - wobble, mid + 8.0f, mid - 8.0f, mid + wobble});
  }
  Open(bars, 300, 200);
  const QRgb back = Rgb(box_->BackgroundColor());
  for (int type : {1, 2, 4}) {
    SCOPED_TRACE(type);
    box_->State().SetBarType(type);
    const QImage every = Render(*box_, TBarDrawPath::EveryBar, true);
    const QImage columns = Render(*box_, TBarDrawPath::Columns, true);
    const QImage automatic = Render(*box_, TBarDrawPath::Auto, true);
    // At this density Auto must choose the column path, so whole images are compared; against
    // EveryBar only the extents are.
    EXPECT_EQ(automatic, columns);
    const auto a = ColumnExtents(every, back);
    const auto b = ColumnExtents(columns, back);
    int drawn = 0;
    for (size_t x = 0; x < a.size(); ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(a[x], b[x]);
      // Two blank pictures would have equal extents too, so more than 250 of the 300 columns must
      // hold ink.
      drawn += a[x].first >= 0;
    }
    EXPECT_GT(drawn, 250);
  }
}

// Marker and highlight are placed at the first scale, then the new range moves bars 30 and 20 to
// other pixels. The image from Render is dropped, as only the overlay items are checked.
TEST_F(TChartBoxPaintTest, PaintPutsTheMarkerAndHighlightBackAtTheNewScale)
{
  OpenDaily(40, 400, 300);
  box_->State().ShowSwings();
  box_->Marker()->Show();
  box_->Marker()->MoveTo(&box_->Chart()->Bar(30));
  box_->HotBar()->Track(View().BarToPixel(20), 100, false);
  ASSERT_TRUE(box_->HotBar()->Highlighted());
  View().SetRange(11, 40);
  Render(*box_);
  bool marker = false, hot = false;
  for (const TOverlayItem& item : box_->Overlays().Items()) {
    if (item.layer == olMarkerLine) {
      EXPECT_EQ(item.p1.x(), View().BarToPixel(30));
      marker = true;
    }
    if (item.layer == olHotBar && item.p1 != item.p2 && item.p1.x() == item.p2.x()) {
      EXPECT_EQ(item.p1.x(), View().BarToPixel(20));
      hot = true;
    }
  }
  EXPECT_TRUE(marker);
  EXPECT_TRUE(hot);
}

// Two moves leave two items, not four: the vertical line at the last x and the horizontal one at
// the last y.
TEST_F(TChartBoxPaintTest, CrosshairIsStateOverThePicture)
{
  OpenDaily(20);
  MoveCrosshair(*box_, 50, 60);
  MoveCrosshair(*box_, 80, 90);
  EXPECT_TRUE(box_->CrosshairDrawn());
  ASSERT_EQ(box_->Overlays().Items().size(), 2u);
  EXPECT_EQ(box_->Overlays().Items()[0].p1.x(), 80);
  EXPECT_EQ(box_->Overlays().Items()[1].p1.y(), 90);
  RedrawCrosshair(*box_);
  EXPECT_EQ(box_->Overlays().Items().size(), 2u);
  EraseCrosshair(*box_);
  EXPECT_FALSE(box_->CrosshairDrawn());
  EXPECT_FALSE(box_->Overlays().HasLayer(olCrosshair));
}

// An indicator that asks for room at the top and bottom on every paint.
class TRoomAsker : public TQvAnalysis {
public:
  using TQvAnalysis::TQvAnalysis;
  void Paint(QPainter&) override
  {
    ++paints;
    View()->RequestMargins(0, 30, 30);
  }
  int paints = 0;
};

// The first paint raises the margins while its picture is being made, so the next grab paints
// again. The third finds them already at 30 and reuses the picture.
TEST_F(TChartBoxPaintTest, MarginGrowthGetsOneMorePaintOnScreen)
{
  OpenDaily(20, 400, 300);
  auto asker = std::make_unique<TRoomAsker>(&View());
  TRoomAsker* a = asker.get();
  box_->SetIndicator(ciMovingAverageLines, std::move(asker));
  box_->show();
  box_->grab();
  ASSERT_EQ(a->paints, 1);
  EXPECT_EQ(View().TopMargin(), 30);
  box_->grab();  // the paint at the grown margins
  EXPECT_EQ(a->paints, 2);
  box_->grab();  // no growth this time: the picture stays
  EXPECT_EQ(a->paints, 2);
}

// An indicator drawn as a thick red line across the box at one price.
class TPriceLine : public TQvAnalysis {
public:
  TPriceLine(TChartView* view, float price) : TQvAnalysis(view), price_(price) {}
  void Paint(QPainter& p) override
  {
    p.setPen(QPen(Qt::red, 3));
    const int y = View()->PriceToPixel(price_);
    p.drawLine(0, y, View()->Box()->width(), y);
  }

private:
  float price_;
};

// Indicators, then bars, then the grid, then the crosshair over the picture:
// checked where each pair overlaps, so swapping any two steps fails.
TEST_F(TChartBoxPaintTest, PaintOrderIndicatorBarsGridCrosshair)
{
  // Tall bars, so each crosses several grid lines.
  std::vector<TFixtureBar> bars = DailyBars(Weekdays(45292.0, 20));
  for (TFixtureBar& b : bars) {
    b.low = 10;
    b.high = 30;
    b.open = 12.5f;
    b.close = 27.5f;
  }
  Open(bars, 400, 300);
  const TChart& chart = *box_->Chart();
  const TChartView& v = View();
  View().Recalculate();
  const QRgb fore = Rgb(box_->ForegroundColor());
  const QRgb silver = Rgb(clSilver);
  const QRgb red = qRgb(255, 0, 0);
  const QRgb gray = Rgb(clGray);

  // Grid ticks at the box's scale; the indicator between two of them.
  QImage measure(box_->size(), QImage::Format_RGB32);
  QPainter mp(&measure);
  mp.setFont(box_->font());
  TPaintContext mc(mp, measure.logicalDpiX());
  const std::vector<float> ticks = box_->AxisTicks(mc);
  ASSERT_GE(ticks.size(), 4u);
  // Ticks rise in price, so linePrice, halfway to the tick before, lies lower on the picture than
  // gridPrice. More than 4 rows between them keep the 3-pixel line clear of the grid row.
  const float gridPrice = ticks[ticks.size() / 2];
  const float linePrice = (ticks[ticks.size() / 2 - 1] + gridPrice) / 2;
  const int gridRow = v.PriceToPixel(gridPrice);
  const int lineRow = v.PriceToPixel(linePrice);
  ASSERT_GT(lineRow - gridRow, 4);

  box_->SetIndicator(ciBollinger, std::make_unique<TPriceLine>(&View(), linePrice));
  box_->SetGrid(true);
  // Bars across both rows; the crosshair through the last of them.
  std::vector<int32_t> across;
  for (int32_t i = 1; i <= chart.BarCount(); ++i)
    if (chart.Low(i) < linePrice && chart.High(i) > gridPrice)
      across.push_back(i);
  ASSERT_GE(across.size(), 2u);
  // The last bar is kept for the crosshair and taken off the list, so that the vertical line does
  // not cover a bar checked for its own colour.
  const int32_t crossBar = across.back();
  across.pop_back();
  const int cx = v.BarToPixel(crossBar);
  // 11.3 lies between the low of 10 and the open of 12.5, so the horizontal line crosses bare
  // stems, away from the ticks.
  const int cy = v.PriceToPixel(11.3f);
  box_->show();
  MoveCrosshair(*box_, cx, cy);
  const QImage image = box_->grab().toImage();

  bool silverOnABar = false;
  for (const int32_t bar : across) {
    const int x = v.BarToPixel(bar);
    EXPECT_EQ(image.pixel(x, lineRow), fore) << "bars over the indicator, bar " << bar;
    silverOnABar = silverOnABar || image.pixel(x, gridRow) == silver;
  }
  EXPECT_TRUE(silverOnABar) << "the grid over the bars";
  EXPECT_EQ(image.pixel(v.BarToPixel(across[0]) + 7, lineRow), red) << "the indicator drawn";
  EXPECT_EQ(image.pixel(cx, lineRow), gray) << "the crosshair over indicator and bar";
  EXPECT_EQ(image.pixel(cx, gridRow), gray) << "the crosshair over the grid";
  EXPECT_EQ(image.pixel(v.BarToPixel(1), cy), gray) << "the crosshair over a bar";
}

// An indicator that counts its value displays.
class TValueCounter : public TQvAnalysis {
public:
  using TQvAnalysis::TQvAnalysis;
  void DisplayValues(int32_t, QPainter&, int& y) override
  {
    ++displays;
    y += 10;
  }
  int displays = 0;
};

// The setter must change both the global and QV.INI, while a paint looks at the global alone. To
// tell the two apart, the file is overwritten with the opposite value after each call of the
// setter.
TEST_F(TChartBoxPaintTest, ValueTagsFollowTheGlobalNotTheSettingsFile)
{
  const TQvGlobals saved = QvGlobals;
  OpenDaily(20, 400, 300);
  auto counter = std::make_unique<TValueCounter>(&View());
  TValueCounter* c = counter.get();
  box_->SetIndicator(ciMovingAverageLines, std::move(counter));
  const QString ini = QStringLiteral("QV.INI");

  SetShowChartIndicatorValues(false);
  {
    QFile stored(root_.FilePath(ini));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("ShowChartIndicatorValues=0"));
  }
  // The file says otherwise afterwards: a paint that read it would show tags.
  root_.WriteFile(ini, "[options]\nShowChartIndicatorValues=1\n");
  Render(*box_);
  EXPECT_EQ(c->displays, 0);

  SetShowChartIndicatorValues(true);
  root_.WriteFile(ini, "[options]\nShowChartIndicatorValues=0\n");
  Render(*box_);
  EXPECT_EQ(c->displays, 1);
  // With the indicators hidden no values are shown although the global is still true, so the count
  // stays at 1.
  box_->SetShowIndicators(false);
  Render(*box_);
  EXPECT_EQ(c->displays, 1);
  QvGlobals = saved;
}

}  // namespace
