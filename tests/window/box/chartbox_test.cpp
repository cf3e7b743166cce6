/*
 * Opens small charts in a chart box and checks what it paints, how its scale follows the view, and
 * what it does with bad input or missing data. The fixture supplies the box, its view and the
 * daily test chart; where settings matter, QV.INI is written before the chart is opened, because
 * its values are read from there. Pixels are checked by rendering into an image, with expected
 * positions taken from the view. Small analysis and line classes defined here are put into the box
 * to count calls or to record the state of the canvas during a paint.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <stdexcept>

#include "analysis/qvanalysis.h"
#include "chart/box/chartboxpaint.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "chart/box/timebox.h"
#include "drawing/lineset.h"
#include "support/chartboxfixture.h"
#include "core/log/messagebox.h"

namespace {

using TChartBoxTest = TChartBoxFixture;

QImage Render(TQvChartBox& box)
{
  QImage image(box.size(), QImage::Format_RGB32);
  // Green marks what the box leaves unpainted, so a gap in the background cannot pass for a
  // painted pixel.
  image.fill(Qt::green);
  QPainter painter(&image);
  TPaintContext canvas(painter, image.logicalDpiX());
  box.RenderTo(canvas);
  return image;
}

// The view's own conversions give the expected pixels, so the test holds for the linear and the
// logarithmic scale alike. It checks the painting against the view, not the scale itself.
TEST_F(TChartBoxTest, RendersBarsWhereTheViewPutsThem)
{
  OpenDaily(20);
  for (bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    box_->SetLogScale(log);
    View().SetRange(3, 18);
    const QImage image = Render(*box_);
    const QRgb back = ColorToQColor(box_->BackgroundColor()).rgb();
    const QRgb fore = ColorToQColor(box_->ForegroundColor()).rgb();
    ASSERT_NE(back, fore);
    const TChartView& v = View();
    for (int32_t i = 3; i <= 18; ++i) {
      SCOPED_TRACE(i);
      const int x = v.BarToPixel(i);
      const int yHigh = v.PriceToPixel(box_->Chart()->High(i));
      const int yLow = v.PriceToPixel(box_->Chart()->Low(i));
      // If high and low fell on the same row, the checks at the middle and at both ends would test
      // one pixel three times.
      ASSERT_LT(yHigh, yLow);
      EXPECT_EQ(image.pixel(x, (yHigh + yLow) / 2), fore);
      EXPECT_EQ(image.pixel(x, yHigh), fore);
      EXPECT_EQ(image.pixel(x, yLow), fore);
      // Two rows above the high must be background, which catches a bar drawn too long or shifted
      // upwards.
      EXPECT_EQ(image.pixel(x, yHigh - 2), back);
      EXPECT_EQ(image.pixel(x + 3, v.PriceToPixel(box_->Chart()->Close(i))), fore);  // close tick
      // Halfway to the next bar must be background as well. For bar 18 this asks for the position
      // of bar 19, just past the visible range.
      EXPECT_EQ(image.pixel((x + v.BarToPixel(i + 1)) / 2, (yHigh + yLow) / 2), back);
    }
  }
}

TEST_F(TChartBoxTest, ColoursComeFromTheSettingsFile)
{
  // Colour numbers hold red in the lowest byte: 255 is pure red and 16711680, or 255 * 65536, is
  // pure blue, as the pixel checks below show. The key chartbackground also shows that case does
  // not matter.
  root_.WriteFile(QStringLiteral("QV.INI"),
                  "[colors]\nchartbackground=255\nForeground=16711680\nCandleUp=65280\n");
  OpenDaily(10);
  EXPECT_EQ(box_->BackgroundColor(), 255);
  EXPECT_EQ(box_->ForegroundColor(), 16711680);
  EXPECT_EQ(box_->Colors().CandleUp, 65280);
  // Not set in the file, so this colour and the next keep their defaults beside the ones that were
  // read.
  EXPECT_EQ(box_->Colors().SwingUp, 32768);
  EXPECT_EQ(box_->Colors().ColorBarDecreasing, 16711680);
  const QImage image = Render(*box_);
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
  const int x = View().BarToPixel(5);
  const int y = (View().PriceToPixel(box_->Chart()->High(5)) + View().PriceToPixel(box_->Chart()->Low(5))) / 2;
  EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 255));
}

TEST_F(TChartBoxTest, OpensTheLastBarsUpToTheCutoff)
{
  root_.WriteFile(QStringLiteral("QV.INI"), "[Cutoff]\nAuto=30\n");
  OpenDaily(50);
  // Of 50 bars the last 30 remain and are numbered from 1 again, so the old bar 21 becomes bar 1.
  // Closes rise by one from 10, which gives 10 + 20 for bar 1 and 10 + 49 for bar 30.
  EXPECT_EQ(box_->Chart()->BarCount(), 30);
  EXPECT_FLOAT_EQ(box_->Chart()->Close(30), 10.0f + 49);
  EXPECT_FLOAT_EQ(box_->Chart()->Close(1), 10.0f + 20);
  EXPECT_EQ(box_->IntervalLetter(), 'D');
  EXPECT_EQ(box_->Title(), QStringLiteral("Test Chart"));
}

TEST_F(TChartBoxTest, ChartTypeAsksForCompression)
{
  OpenDaily(30);
  ASSERT_EQ(box_->OpenChart(false, chartNo_, QChar('W')), 0);
  EXPECT_EQ(box_->IntervalLetter(), 'W');
  // The 30 daily bars make 6 weekly ones, five days in each.
  EXPECT_EQ(box_->Chart()->BarCount(), 6);
}

// A value outside the known set is not stored: the setting becomes a space, and for the chart type
// a log line says so. Known values set afterwards are taken as usual.
TEST_F(TChartBoxTest, OutOfRangeEnumeratedValuesFallBack)
{
  OpenDaily(10);
  TLogCapture log;
  box_->SetChartType(QChar('X'));
  EXPECT_EQ(box_->Settings().ChartType, QChar(' '));
  EXPECT_TRUE(log.Contains(QStringLiteral("chart type")));
  box_->SetChartType(QChar('M'));
  EXPECT_EQ(box_->Settings().ChartType, QChar('M'));
  box_->SetSpreadOperation(QChar('%'));
  EXPECT_EQ(box_->Settings().SpreadOperation, QChar(' '));
  box_->SetSpreadOperation(QChar('-'));
  EXPECT_EQ(box_->Settings().SpreadOperation, QChar('-'));
  // An unknown type opens the chart as stored.
  ASSERT_EQ(box_->OpenChart(false, chartNo_, QChar('Q')), 0);
  EXPECT_EQ(box_->IntervalLetter(), 'D');
}

TEST_F(TChartBoxTest, OpenFailures)
{
  // A new box takes the place of the fixture's, so a null Chart() below means that the failed call
  // left none behind.
  box_ = std::make_unique<TQvChartBox>();
  QStringList shown;
  // Stands in for the message box, which would otherwise wait for a user, and records its text.
  // The previous responder is kept to be put back.
  auto old = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return 0;
  });
  TLogCapture log;
  // Chart number 0 is reported in a message box, whereas the missing file and the bad symbol below
  // are looked for in the log.
  EXPECT_EQ(box_->OpenChart(false, 0, QChar(' ')), -1);
  EXPECT_EQ(shown, QStringList{QStringLiteral("System Error: Trying to create Scenario; Bad ChartNo.")});
  EXPECT_EQ(box_->Chart(), nullptr);

  const int32_t missing = AddChartRecord(root_, QStringLiteral("Gone"), QStringLiteral("none.csv"));
  EXPECT_EQ(box_->OpenChart(false, missing, QChar(' ')), -1);
  EXPECT_TRUE(log.Contains(QStringLiteral("Unable to open file. It may be missing or corrupted")));
  EXPECT_EQ(box_->Chart(), nullptr);

  EXPECT_NE(box_->OpenLiveChart(true, QStringLiteral("ES"), false, 0, QStringLiteral("5"), false, 2,
                                QChar(' '), false, QChar(' '), 1, 1, 1),
            0);
  EXPECT_TRUE(log.Contains(QStringLiteral("Cannot access data file. Check symbol and try again.")));
  EXPECT_EQ(box_->Chart(), nullptr);
  // The live setting is stored even though opening failed.
  EXPECT_TRUE(box_->Settings().Live);
  // The responder refers to the local list shown, so it must be replaced before that list goes out
  // of scope.
  SetMessageBoxResponder(old);

  // A box without a chart paints its background only.
  box_->resize(50, 40);
  const QImage image = Render(*box_);
  EXPECT_EQ(image.pixel(25, 20), ColorToQColor(box_->BackgroundColor()).rgb());
}

TEST_F(TChartBoxTest, SpreadTitles)
{
  OpenDaily(10);
  TChartBoxSettings& s = box_->Settings();
  s.IsSpread = true;
  s.SpreadChartName = QStringLiteral("Other");
  // Factor 2 belongs to the first chart, factor 3 to the second and factor 1 to the whole bracket;
  // a factor of 1 is not written. So 3, 1 and 0.5 give 3*(Test Chart, 0.5*Other).
  struct {
    QChar op;
    double f1, f2, f3;
    const char* want;
  } cases[] = {
      {QChar('/'), 1, 2, 1, "Ratio - (2*Test Chart, Other)"},
      {QChar('*'), 3, 1, 0.5, "Product - 3*(Test Chart, 0.5*Other)"},
      {QChar('-'), 1, 1, 1, "Spread - (Test Chart, Other)"},
  };
  for (const auto& c : cases) {
    box_->SetSpreadOperation(c.op);
    s.SpreadFactor1 = c.f1;
    s.SpreadFactor2 = c.f2;
    s.SpreadFactor3 = c.f3;
    EXPECT_EQ(box_->Title(), QString::fromUtf8(c.want));
  }
}

TEST_F(TChartBoxTest, FreezeScaleKeepsThePriceScaleOfTheMoment)
{
  OpenDaily(40);
  View().SetRange(1, 10);
  const float top = View().TopPrice();
  box_->SetFreezeScale(true);
  View().SetRange(30, 40);
  // Prices rise along the test chart, so without the freeze bars 30 to 40 would move the top; it
  // has to stay exactly equal.
  EXPECT_EQ(View().TopPrice(), top);
  box_->SetFreezeScale(false);
  // The range is set again after unfreezing so that the scale is worked out anew from the visible
  // bars.
  View().SetRange(30, 40);
  EXPECT_GT(View().TopPrice(), top);

  // Never set: the visible range is used and becomes the frozen one.
  box_->Settings().FrozenLow = -1;
  box_->Settings().FrozenHigh = -1;
  box_->SetFreezeScale(true);
  View().SetRange(5, 12);
  // With rising prices the highest high of bars 5 to 12 is that of bar 12 and the lowest low that
  // of bar 5.
  EXPECT_FLOAT_EQ(box_->Settings().FrozenHigh, box_->Chart()->High(12));
  EXPECT_FLOAT_EQ(box_->Settings().FrozenLow, box_->Chart()->Low(5));
  const float frozenTop = View().TopPrice();
  View().SetRange(20, 30);
  EXPECT_EQ(View().TopPrice(), frozenTop);
}

TEST_F(TChartBoxTest, ScaleOperationsComeFromTheView)
{
  OpenDaily(20);
  View().SetRange(4, 15);
  EXPECT_EQ(box_->TopPrice(), View().TopPrice());
  EXPECT_EQ(box_->PriceRange(), View().PriceRange());
  EXPECT_EQ(box_->LogTop(), View().LogTop());
  EXPECT_EQ(box_->LogRange(), View().LogRange());
  // The origin is one bar before the first visible one, 4 - 1 = 3, and the span of 13 reaches to
  // 16, one bar past the last.
  EXPECT_EQ(box_->XOrigin(), 3.0);
  EXPECT_EQ(box_->XSpan(), 13.0);
  EXPECT_EQ(box_->FirstVisibleBar(), 4);
  EXPECT_EQ(box_->LastVisibleBar(), 15);
  EXPECT_EQ(box_->BarToPixel(7), View().BarToPixel(7));
  EXPECT_EQ(box_->ChartBox(), box_.get());
}

// Counts its runs in a variable of the test and throws on request. The count goes up before the
// throw, so a failing run is counted too.
class TCountingAnalysis : public TQvAnalysis {
public:
  TCountingAnalysis(TChartView* view, int* runs, bool fail) : TQvAnalysis(view), runs_(runs), fail_(fail) {}
  void Recompute() override
  {
    ++*runs_;
    if (fail_)
      throw std::runtime_error("no data");
  }
  QString ElementName() const override { return fail_ ? QStringLiteral("Failing") : QStringLiteral("Fine"); }

private:
  int* runs_;
  bool fail_;
};

TEST_F(TChartBoxTest, AFailingIndicatorIsLoggedAndTheOthersStillRun)
{
  OpenDaily(20);
  int failing = 0, fine = 0;
  box_->SetIndicator(ciMovingAverageLines, std::make_unique<TCountingAnalysis>(box_->View(), &failing, true));
  box_->SetIndicator(ciBollinger, std::make_unique<TCountingAnalysis>(box_->View(), &fine, false));
  // A slot that was never set gives null, and RefreshAnalyses has to pass over such slots.
  EXPECT_EQ(box_->Indicator(ciTrueRangeMovingAverage), nullptr);
  TLogCapture log;
  box_->RefreshAnalyses();
  // Exactly 1 in both counters: SetIndicator alone does not run an analysis, and the exception of
  // one does not reach the other or the caller.
  EXPECT_EQ(failing, 1);
  EXPECT_EQ(fine, 1);
  EXPECT_TRUE(log.Contains(QStringLiteral("Exception in Indicator: Failing - no data")));
}

// ---- crosshair, hints, markers, fonts

// A chart object hit by its pixel distance from one chart point, with a hint.
class THinted : public TLine {
public:
  THinted(TChartView* view, int32_t bar, float price) : TLine(view), bar_(bar), price_(price) {}
  // distance comes in as the best one so far and is lowered only for a closer hit. An equal
  // distance is no hit, so of two objects equally near the one asked first wins.
  TLine* HitTest(int x, int y, int& distance) override
  {
    // Horizontal and vertical offsets are added, not combined as a straight line, so 5 across and
    // 4 down count as 9.
    const int d = std::abs(x - View()->BarToPixel(bar_)) + std::abs(y - View()->PriceToPixel(price_));
    if (d >= distance)
      return nullptr;
    distance = d;
    return this;
  }
  QString HintText() const override { return QStringLiteral("hint %1").arg(bar_); }

private:
  int32_t bar_;
  float price_;
};

TEST_F(TChartBoxTest, CrosshairGettersFollowTheMove)
{
  OpenDaily(20, 400, 200);
  TQvPriceBox axis;
  axis.resize(80, 200);
  axis.SetChartBox(box_.get());
  box_->SetPriceBox(&axis);
  for (const int32_t bar : {7, 15}) {
    SCOPED_TRACE(bar);
    const float price = box_->Chart()->Close(bar);
    MoveCrosshair(*box_, View().BarToPixel(bar), View().PriceToPixel(price));
    EXPECT_EQ(box_->CrosshairBar(), bar);
    EXPECT_EQ(box_->CrosshairDate(), box_->Chart()->Bar(bar).Date);
    const float row = box_->Chart()->High(1) - box_->Chart()->Low(1);  // more than a row
    EXPECT_NEAR(box_->CrosshairPrice(), price, row);
    // The crosshair knows its price only through the pixel row, so it equals the price of that row
    // exactly and the bar's close only roughly.
    EXPECT_EQ(box_->CrosshairPrice(), View().PixelToPrice(View().PriceToPixel(price)));
    // The axis tags the crosshair's price.
    ASSERT_EQ(axis.Overlays().Items().size(), 1u);
    EXPECT_EQ(axis.Overlays().Items()[0].text, axis.PriceTagText(box_->CrosshairPrice()));
  }
  box_->ShowPriceMarker(12.5f);
  ASSERT_EQ(axis.Overlays().Items().size(), 1u);
  EXPECT_EQ(axis.Overlays().Items()[0].text, axis.PriceTagText(12.5f));
  // The axis is a local of this test while the box belongs to the fixture, so it is detached
  // before it goes out of scope.
  box_->SetPriceBox(nullptr);
  box_->ShowPriceMarker(13.0f);  // no axis: nothing to tag
  EXPECT_EQ(axis.Overlays().Items()[0].text, axis.PriceTagText(12.5f));

  // Without a chart the getters return 0 and do not look up a bar.
  TQvChartBox empty;
  EXPECT_EQ(empty.CrosshairBar(), 0);
  EXPECT_EQ(empty.CrosshairDate(), 0);
  EXPECT_EQ(empty.CrosshairPrice(), 0);
}

TEST_F(TChartBoxTest, HintAtNamesTheObjectWithinTenPixels)
{
  OpenDaily(20, 400, 200);
  box_->MainLineSet()->Add(std::make_unique<THinted>(&View(), 5, 14.0f));
  box_->MainLineSet()->Add(std::make_unique<THinted>(&View(), 12, 20.0f));
  const int x = View().BarToPixel(12);
  const int y = View().PriceToPixel(20.0f);
  EXPECT_EQ(box_->HintAt(x, y), QStringLiteral("hint 12"));
  // Nine pixels away is still a hit and ten, checked below, is not, so the limit itself is
  // excluded.
  EXPECT_EQ(box_->HintAt(x + 9, y), QStringLiteral("hint 12"));
  EXPECT_EQ(box_->HintAt(x + 5, y + 4), QStringLiteral("hint 12"));
  EXPECT_TRUE(box_->HintAt(x + 10, y).isEmpty());
  EXPECT_TRUE(box_->HintAt(x, y - 12).isEmpty());
  EXPECT_EQ(box_->HintAt(View().BarToPixel(5), View().PriceToPixel(14.0f) + 3),
            QStringLiteral("hint 5"));
}

// The second call has to clear the flag again, so it must follow the argument each time and not
// stay set once it was true.
TEST_F(TChartBoxTest, OpenChartKeepsWhetherTheChartIsLive)
{
  OpenDaily(10);
  ASSERT_EQ(box_->OpenChart(true, chartNo_, QChar(' ')), 0);
  EXPECT_TRUE(box_->Settings().Live);
  ASSERT_EQ(box_->OpenChart(false, chartNo_, QChar(' ')), 0);
  EXPECT_FALSE(box_->Settings().Live);
}

TEST_F(TChartBoxTest, ViewPassesPensAndFontColoursToTheBoxStacks)
{
  OpenDaily(10);
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  // Pushed through the view and popped through the box, then the other way round; the colours come
  // back in reverse order only if both use one stack.
  View().PushFontColor(clRed);
  View().PushFontColor(clBlue);
  EXPECT_EQ(box_->PopFontColor(), clBlue);
  EXPECT_EQ(View().PopFontColor(), clRed);

  painter.setPen(QPen(Qt::green, 3));
  // The pen is changed after each push, so the green pen of width 3 can only come back from the
  // stack.
  View().PushPen(&canvas);
  painter.setPen(QPen(Qt::red, 1));
  box_->PopPen(&canvas);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  box_->PushPen(&canvas);
  painter.setPen(QPen(Qt::red, 1));
  View().PopPen(&canvas);
  EXPECT_EQ(painter.pen().width(), 3);

  // The view pen is the pen of the box's paint in progress.
  QColor inside;
  struct TProbe : TQvAnalysis {
    TChartView* view;
    QColor* seen;
    TProbe(TChartView* v, QColor* s) : TQvAnalysis(v), view(v), seen(s) {}
    void Paint(QPainter& p) override
    {
      // PushViewPen takes no canvas and has to find the painter now in use, so it can only be
      // tried from within a paint. Cyan must be back after magenta was set.
      p.setPen(QPen(Qt::cyan));
      view->PushViewPen();
      p.setPen(QPen(Qt::magenta));
      view->PopViewPen();
      *seen = p.pen().color();
    }
  };
  box_->SetIndicator(ciBollinger, std::make_unique<TProbe>(&View(), &inside));
  Render(*box_);
  EXPECT_EQ(inside, QColor(Qt::cyan));
}

TEST_F(TChartBoxTest, LoadFontsKeepsTheColoursItReads)
{
  // Each of the four fonts has its own section. The box reads the first two, while the time and
  // price axes read theirs when LoadFont is called on them.
  root_.WriteFile(QStringLiteral("QV.INI"),
                  "[chart font]\nfontName=DejaVu Sans\nfontsize=9\nfontColor=255\n"
                  "[Bar Date font]\nfontColor=32768\nbold=1\n"
                  "[time axis font]\nfontColor=8388608\n[price axis font]\nfontColor=128\n");
  OpenDaily(10);
  box_->LoadFonts();
  EXPECT_EQ(box_->FontColor(), 255);
  EXPECT_EQ(box_->font().pointSize(), 9);
  EXPECT_EQ(box_->BarDateFontColor(), 32768);
  EXPECT_TRUE(box_->BarDateFont().bold());
  TQvTimeBox time;
  time.LoadFont();
  EXPECT_EQ(time.FontColor(), 8388608);
  TQvPriceBox price;
  price.LoadFont();
  EXPECT_EQ(price.FontColor(), 128);
  // The box's picture starts from its font colour.
  TColor seen = clBlack;
  struct TProbe : TQvAnalysis {
    TColor* seen;
    TProbe(TChartView* v, TColor* s) : TQvAnalysis(v), seen(s) {}
    void Paint(QPainter&) override { *seen = View()->Canvas()->FontColor(); }
  };
  box_->SetIndicator(ciBollinger, std::make_unique<TProbe>(&View(), &seen));
  Render(*box_);
  EXPECT_EQ(seen, 255);
}

}  // namespace

TEST_F(TChartBoxTest, AfterPaintEventFollowsEveryPaintOfAChartWithBars)
{
  int calls = 0;
  TQvChartBox* seen = nullptr;
  TQvChartBox empty;
  empty.resize(200, 100);
  empty.SetAfterPaint([&](TQvChartBox* box) { ++calls; });
  // grab paints the widget before it returns, so the counter can be read on the next line without
  // running the event loop.
  empty.grab();
  EXPECT_EQ(calls, 0);  // no chart: nothing painted, no event

  OpenDaily(20);
  box_->SetAfterPaint([&](TQvChartBox* box) {
    ++calls;
    seen = box;
  });
  // One paint gives one event, and its argument is the box that was painted.
  box_->grab();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, box_.get());
  box_->grab();
  EXPECT_EQ(calls, 2);
}
