// The price and time strips around a chart box.

#include <gtest/gtest.h>

#include <algorithm>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/tianalysis.h"
#include "support/chartboxfixture.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "chart/box/timebox.h"
#include "chart/box/timestudybox.h"
#include "core/settings/qvinifile.h"
#include "core/files/xmlattr.h"

namespace {

// count bars a day, step minutes apart from firstMinute, on each of the days.
std::vector<TFixtureBar> IntradayBars(const std::vector<TDateTime>& days, int firstMinute,
                                      int step, int count)
{
  // Times are day numbers with the time as a fraction of 1440 minutes: minute 935 plus one step of
  // 5 gives 940 / 1440, which is 15:40. The result rises as long as the days do and a day's bars
  // end before midnight.
  std::vector<TDateTime> times;
  for (TDateTime d : days)
    for (int i = 0; i < count; ++i)
      times.push_back(d + (firstMinute + i * step) / 1440.0);
  return DailyBars(times);
}

// A strip rendered into an image of its size.
struct TStripImage {
  // Members are built in the order of their declaration: the image, the painter on it, then the
  // canvas on the painter. Reordering the declarations would hand the painter an image not yet
  // built. Destruction runs in reverse and ends the painter before its image goes.
  explicit TStripImage(QWidget& strip)
      : image(strip.size(), QImage::Format_ARGB32_Premultiplied), painter(&image),
        canvas(painter, image.logicalDpiX())
  {
    image.fill(Qt::white);
    painter.setFont(strip.font());
  }
  QColor At(int x, int y) { return image.pixelColor(x, y); }

  QImage image;
  QPainter painter;
  TPaintContext canvas;
};

// Label widths decide which labels fit, so the expected lists hold only for this font and size.
const QFont kStripFont(QStringLiteral("DejaVu Sans"), 8);

// Keeps the global options of one test.
class TGlobalsScope {
public:
  TGlobalsScope() : saved_(QvGlobals) {}
  // Restoring in the destructor also covers a test that an ASSERT ends early.
  ~TGlobalsScope() { QvGlobals = saved_; }

private:
  TQvGlobals saved_;
};

}  // namespace

// Opens daily, compressed or intraday charts at a chosen width and reads back the time marks.
// Width is what the tests steer by: n bars in (n + 1) * p pixels get p pixels a bar, and that
// decides which bars are marked and how long their labels are.
class StripsTest : public TChartBoxFixture {
protected:
  // Weekday bars from the start date compressed by the chart type ('W', 'M').
  void OpenCompressed(TDateTime start, int weekdays, QChar type, int width)
  {
    // The daily chart comes first, then the same chart number is opened again in the other type.
    // The range is set last, as compression leaves fewer bars than weekdays. Tests that need the
    // bar count to choose a width pass 0 and resize the box afterwards.
    Open(DailyBars(Weekdays(start, weekdays)), width);
    ASSERT_EQ(box_->OpenChart(false, chartNo_, type), 0);
    View().SetRange(1, box_->Chart()->BarCount());
  }

  void OpenIntraday(const std::vector<TFixtureBar>& bars, int width)
  {
    // A small daily chart sets up the box; then a second price file and record are written, loaded
    // as a chart of their own and handed over to the box. LastBars(100000) asks for far more bars
    // than the tests here write.
    OpenDaily(3, width);
    root_.WriteFile(QStringLiteral("i.csv"), PriceFileText(bars, true));
    const int32_t no = AddChartRecord(root_, QStringLiteral("Intraday"), QStringLiteral("i.csv"), QChar('I'));
    bool ok = false;
    std::unique_ptr<TChart> chart = TChart::CreateFromRecord(no, ok, LastBars(100000));
    ASSERT_TRUE(ok);
    box_->SetChart(std::move(chart));
    View().SetRange(1, box_->Chart()->BarCount());
  }

  // Marks of a time axis as wide as the chart box.
  std::vector<TTimeMark> Marks()
  {
    // The strip is not shown: the box, a font and a width are enough to work out its marks.
    TQvTimeBox strip;
    strip.SetChartBox(box_.get());
    strip.setFont(kStripFont);
    strip.resize(box_->width(), 24);
    TStripImage img(strip);
    return strip.AxisMarks(img.canvas);
  }

  int32_t BarOn(int y, int m, int d, int h = 0, int n = 0)
  {
    return box_->Chart()->BarOfDate(EncodeDateTime(y, m, d, h, n));
  }

  static QString LabelAt(const std::vector<TTimeMark>& marks, int32_t bar)
  {
    // The text for a bar without a mark differs from the empty label of a bar that has a mark but
    // no room for text.
    for (const TTimeMark& m : marks)
      if (m.bar == bar)
        return m.label;
    return QStringLiteral("<no mark>");
  }

  static QStringList Labels(const std::vector<TTimeMark>& marks)
  {
    QStringList out;
    for (const TTimeMark& m : marks)
      out << m.label;
    return out;
  }
};

// ---- time axis

TEST_F(StripsTest, DailyAxisLabelsEveryBarWhenThereIsRoom)
{
  // 30 weekdays from Monday 1 January 2024: n = 31.
  struct TCase {
    // ppb is pixels a bar: 30 bars in 31 * 40 = 1240 pixels get 40 each. At 30 pixels the label of
    // the new month loses its year.
    int ppb;
    QString february;  // label of Thursday 1 February
  } cases[] = {{40, "Feb24"}, {30, "Feb"}};
  for (const TCase& c : cases) {
    OpenDaily(30, 31 * c.ppb);
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 29u) << c.ppb;  // bars 2..30
    EXPECT_EQ(marks.front().bar, 2);
    EXPECT_EQ(LabelAt(marks, 2), "2t");
    EXPECT_EQ(LabelAt(marks, BarOn(2024, 1, 5)), "5f");
    EXPECT_EQ(LabelAt(marks, BarOn(2024, 1, 8)), "8m");
    EXPECT_EQ(LabelAt(marks, BarOn(2024, 2, 1)), c.february) << c.ppb;
  }
}

TEST_F(StripsTest, DailyAxisThinsOutAsBarsNarrow)
{
  // Ten pixels a bar: the last bar of each week, dates past the first week.
  OpenDaily(30, 31 * 10);
  auto marks = Marks();
  // The marks fall on the Fridays 5, 12, 19 and 26 January, 2 and 9 February. The first of them in
  // a month shows the month's name in place of the day.
  EXPECT_EQ(Labels(marks), QStringList({"Jan", "12", "19", "26", "Feb", "9"}));
  EXPECT_EQ(marks[0].bar, BarOn(2024, 1, 5));
  EXPECT_EQ(marks[4].bar, BarOn(2024, 2, 2));

  // Three pixels a bar: month changes, the year for January.
  OpenDaily(300, 301 * 3);
  // 300 weekdays run from 1 January 2024 to 21 February 2025. The first month has no mark, as
  // there is no bar before it to differ from, and "25" stands where January 2025 begins.
  EXPECT_EQ(Labels(Marks()), QStringList({"Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                          "Oct", "Nov", "Dec", "25", "Feb"}));
}

TEST_F(StripsTest, DailyAxisOfManyBarsLabelsYearsOrDecades)
{
  // 2000 bars in 600 pixels: year changes.
  Open(DailyBars(Weekdays(EncodeDate(1990, 1, 1), 2000)), 600);
  auto marks = Marks();
  EXPECT_EQ(Labels(marks), QStringList({"91", "92", "93", "94", "95", "96", "97"}));
  EXPECT_EQ(marks[0].bar, BarOn(1991, 1, 1));

  // 10000 bars in 600 pixels: decade changes.
  Open(DailyBars(Weekdays(EncodeDate(1985, 1, 1), 10000)), 600);
  marks = Marks();
  EXPECT_EQ(Labels(marks), QStringList({"90", "00", "10", "20"}));
  // 1 January 2000 was a Saturday, so the decade starts at the bar of Monday the 3rd.
  EXPECT_EQ(marks[1].bar, BarOn(2000, 1, 3));
}

TEST_F(StripsTest, WeeklyAxisLabels)
{
  struct TCase {
    int ppb;
    QString firstOfMarch;  // the first week that ends in March 2010
  } cases[] = {{40, "Mar10"}, {20, "M"}};
  for (const TCase& c : cases) {
    OpenCompressed(EncodeDate(2010, 1, 1), 300, QChar('W'), 21 * c.ppb);
    View().SetRange(1, 20);
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 19u);
    // The week that ends on Friday 5 March is the first to show March; the one after shows its
    // last day, 12.
    const int32_t march = BarOn(2010, 3, 5);
    EXPECT_EQ(LabelAt(marks, march), c.firstOfMarch) << c.ppb;
    EXPECT_EQ(LabelAt(marks, march + 1), "12") << c.ppb;
  }

  // Ten pixels a week: month changes.
  OpenCompressed(EncodeDate(2010, 1, 1), 300, QChar('W'), 0);
  // The number of weeks is known only after compression, so the box gets its (weeks + 1) * 10
  // pixels here, and the range is set again after the resize.
  const int32_t weeks = box_->Chart()->BarCount();
  box_->resize((weeks + 1) * 10, 200);
  View().SetRange(1, weeks);
  EXPECT_EQ(Labels(Marks()).mid(0, 4), QStringList({"Feb", "Mar", "Apr", "May"}));

  // Ten years in 150 pixels: the decade change only.
  OpenCompressed(EncodeDate(2005, 1, 1), 2600, QChar('W'), 150);
  EXPECT_EQ(Labels(Marks()), QStringList({"10"}));
}

TEST_F(StripsTest, MonthlyAxisLabels)
{
  struct TCase {
    int ppb;
    QStringList labels;  // of bars 2..6: February to June 2010
    QString january;     // of January 2011
  } cases[] = {{40, {"Feb", "Mar", "Apr", "May", "Jun"}, "Jan11"},
               {30, {"Feb", "Mar", "Apr", "May", "Jun"}, "11"},
               {20, {"F", "M", "A", "M", "J"}, "11"}};
  for (const TCase& c : cases) {
    OpenCompressed(EncodeDate(2010, 1, 1), 400, QChar('M'), 21 * c.ppb);
    View().SetRange(1, 20);
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 19u);
    EXPECT_EQ(Labels(marks).mid(0, 5), c.labels) << c.ppb;
    // marks[0] belongs to bar 2, so marks[11] is bar 13, which is January 2011 when bar 1 is
    // January 2010.
    EXPECT_EQ(marks[11].label, c.january) << c.ppb;
  }

  // Two pixels a month: years; half a pixel: decades.
  OpenCompressed(EncodeDate(2005, 1, 1), 2610, QChar('M'), 0);
  // 2610 weekdays from 2005 reach 2 January 2015, which makes 121 months; the last one brings the
  // label "15". The box is 122 * 2 = 244 pixels wide for the years and 122 / 2 = 61 for the
  // decades.
  const int32_t months = box_->Chart()->BarCount();
  box_->resize((months + 1) * 2, 200);
  View().SetRange(1, months);
  EXPECT_EQ(Labels(Marks()), QStringList({"06", "07", "08", "09", "10", "11", "12", "13", "14", "15"}));
  box_->resize((months + 1) / 2, 200);
  View().SetRange(1, months);
  const auto decades = Marks();
  EXPECT_EQ(Labels(decades), QStringList({"10"}));
  EXPECT_EQ(decades[0].penWidth, 1);
}

TEST_F(StripsTest, IntradayAxisLabelsEveryBarWithTimeAndDay)
{
  // Five 5-minute bars at the end of Tuesday 2 January, five at the start of Wednesday.
  std::vector<TFixtureBar> bars = IntradayBars({EncodeDate(2024, 1, 2)}, 15 * 60 + 35, 5, 5);
  // 9 * 60 + 30 = 570 minutes is 9:30. Appended behind the first day, these become bars 6 to 10,
  // so bar 6 starts the new day.
  const auto next = IntradayBars({EncodeDate(2024, 1, 3)}, 9 * 60 + 30, 5, 5);
  bars.insert(bars.end(), next.begin(), next.end());
  struct TCase {
    int ppb;
    QString dayStart;
  } cases[] = {{70, "9:30Jan3w"}, {50, "Jan3w"}};
  for (const TCase& c : cases) {
    OpenIntraday(bars, 11 * c.ppb);
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), 9u);
    EXPECT_EQ(LabelAt(marks, 2), "15:40");
    EXPECT_EQ(LabelAt(marks, 6), c.dayStart) << c.ppb;
    EXPECT_EQ(LabelAt(marks, 7), "9:35");
  }
}

TEST_F(StripsTest, IntradayAxisMarksHoursAndSkipsCrowdedLabels)
{
  // Three days of 78 five-minute bars, 4 pixels a bar: an hour is 48 pixels.
  const auto bars = IntradayBars({EncodeDate(2024, 1, 2), EncodeDate(2024, 1, 3), EncodeDate(2024, 1, 4)},
                                 9 * 60 + 30, 5, 78);
  OpenIntraday(bars, 235 * 4);
  const auto marks = Marks();
  std::vector<int32_t> hourChanges;
  // The expected marks come from the bars themselves: a bar counts when its hour differs from that
  // of the bar before, so the loop starts at 2. The step from 15:55 to 9:30 counts as well, which
  // brings in the starts of days.
  for (int32_t v = 2; v <= 234; ++v) {
    int h1, h2, n, s, ms;
    DecodeTime(box_->Chart()->Bar(v - 1).Date, h1, n, s, ms);
    DecodeTime(box_->Chart()->Bar(v).Date, h2, n, s, ms);
    if (h1 != h2)
      hourChanges.push_back(v);
  }
  std::vector<int32_t> marked;
  for (const TTimeMark& m : marks)
    marked.push_back(m.bar);
  // A mark stays even where its label is dropped: 11:00 is 48 pixels after 10:00 and keeps its
  // mark with an empty text.
  EXPECT_EQ(marked, hourChanges);
  EXPECT_EQ(LabelAt(marks, BarOn(2024, 1, 2, 10, 0)), "10:00");
  EXPECT_EQ(LabelAt(marks, BarOn(2024, 1, 2, 11, 0)), "");  // too close to "10:00"
  EXPECT_EQ(LabelAt(marks, BarOn(2024, 1, 2, 12, 0)), "12:00");
}

TEST_F(StripsTest, IntradayAxisMarksDaysThenFridays)
{
  std::vector<TDateTime> days = Weekdays(EncodeDate(2024, 1, 2), 10);
  // 78 bars a day at one pixel a bar: each day change.
  OpenIntraday(IntradayBars(days, 9 * 60 + 30, 5, 78), 781);
  // Ten weekdays from Tuesday 2 January end on Monday the 15th. The first day has no mark, and
  // Mondays carry the month as well.
  EXPECT_EQ(Labels(Marks()),
            QStringList({"3w", "4t", "5f", "Jan8m", "9t", "10w", "11t", "12f", "Jan15m"}));

  // Hourly bars, seven a day, two pixels a bar: Fridays only.
  days = Weekdays(EncodeDate(2024, 1, 2), 20);
  OpenIntraday(IntradayBars(days, 9 * 60, 60, 7), 141 * 2);
  const auto marks = Marks();
  // Seven bars of two pixels make a day only 14 pixels wide. The mark sits on the Friday's first
  // bar, at 9:00.
  EXPECT_EQ(Labels(marks), QStringList({"Jan5", "12", "19", "26"}));
  EXPECT_EQ(marks[0].bar, BarOn(2024, 1, 5, 9, 0));
}

TEST_F(StripsTest, TimeAxisPaintsTopLineTicksAndLabels)
{
  OpenDaily(30, 31 * 40);
  TQvTimeBox strip;
  strip.SetChartBox(box_.get());
  strip.setFont(kStripFont);
  strip.resize(box_->width(), 24);
  TStripImage img(strip);
  strip.RenderTo(img.canvas);

  // Bar 5 is Friday 5 January. At 40 pixels a bar, x + 20 is halfway to the next tick, so the top
  // line is seen there without a tick.
  const int x = strip.BarPixel(5);
  EXPECT_EQ(img.At(x + 20, 0), Qt::black);   // top line
  EXPECT_EQ(img.At(x, 4), Qt::black);        // tick
  EXPECT_EQ(img.At(x, 5), Qt::white);        // below the tick
  EXPECT_EQ(img.At(x - 3, 3), Qt::white);    // between ticks
  int ink = 0;                                // the label "5f" right of the tick
  // Counts dark pixels in a patch of 14 by 14 beside the tick instead of comparing shapes, so
  // small differences in how text is drawn do not matter.
  for (int y = 4; y < 18; ++y)
    for (int dx = 2; dx < 16; ++dx)
      ink += img.At(x + dx, y).lightness() < 128;
  EXPECT_GT(ink, 5);
}

TEST_F(StripsTest, DateMarkerIsOverlayState)
{
  OpenDaily(30, 600);
  TQvTimeBox strip;
  strip.SetChartBox(box_.get());
  strip.resize(600, 24);
  // The second call must replace the first marker, leaving one rectangle and one tag. Bar 12 is
  // the twelfth weekday from 1 January, Tuesday the 16th.
  strip.ShowDateMarker(10);
  strip.ShowDateMarker(12);
  ASSERT_TRUE(strip.Overlays().HasLayer(olDateTag));
  bool found = false;
  for (const TOverlayItem& item : strip.Overlays().Items()) {
    if (item.kind == TOverlayKind::Tag) {
      EXPECT_EQ(item.text, " " + box_->Chart()->BarLongDateText(12) + " ");
      EXPECT_EQ(item.text, " Tue 16-Jan-2024 ");
      found = true;
    }
    if (item.kind == TOverlayKind::Rect) {
      EXPECT_EQ(item.fill, clNavy);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(strip.Overlays().Items().size(), 2u);  // the earlier marker is gone
}

// ---- price axis

TEST_F(StripsTest, PriceAxisLabelsFollowTheStepAndFormat)
{
  // With 200 rows for the prices 20 to 10, 11 lies nine tenths of the way down, at row 179, and 19
  // one tenth, at row 19. The code -5 shows parts of 32: "100`04" is 100 + 4 / 32 = 100.125, seven
  // eighths of the way down from 101, at row 174. The ends of the range get no label.
  struct TCase {
    int32_t code;
    float high, low;
    QStringList texts;
    int32_t firstRow, lastRow;
  } cases[] = {
      {2, 20, 10, {"11.00", "12.00", "13.00", "14.00", "15.00", "16.00", "17.00", "18.00", "19.00"}, 179, 19},
      {0, 20, 10, {"11", "12", "13", "14", "15", "16", "17", "18", "19"}, 179, 19},
      {-5, 101, 100, {"100`04", "100`08", "100`12", "100`16", "100`20", "100`24", "100`28"}, 174, 24},
  };
  for (const TCase& c : cases) {
    OpenDaily(30, 400, 200);
    box_->Chart()->Bars()->SetIntervalAndFormat('D', c.code);
    // Both margins go to 0 before the scale is set, so that high and low span the full height.
    View().SetTopMargin(0);
    View().SetBottomMargin(0);
    View().SetPriceScale(200, c.high, c.low);
    TQvPriceBox strip;
    strip.SetChartBox(box_.get());
    strip.setFont(kStripFont);
    strip.resize(80, 200);
    TStripImage img(strip);
    const auto labels = strip.AxisLabels(img.canvas);
    QStringList texts;
    for (const TPriceLabel& l : labels)
      texts << l.text;
    EXPECT_EQ(texts, c.texts) << c.code;
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().row, c.firstRow) << c.code;
    EXPECT_EQ(labels.back().row, c.lastRow) << c.code;
  }
}

TEST_F(StripsTest, LogPriceAxisLabelsEveryDecadeAtLeastATextHeightApart)
{
  struct TCase {
    float low, high;
    int height;
    QStringList mustHave;
  } cases[] = {
      {10, 1000, 300, {"100"}},
      {10, 1000, 120, {"100"}},
      {95, 105, 300, {"96", "98", "100", "102", "104"}},
      {1, 100000, 400, {"10", "100", "1000", "10000"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1..%2 in %3").arg(c.low).arg(c.high).arg(c.height).toStdString());
    OpenDaily(30, 400, c.height);
    box_->Chart()->Bars()->SetIntervalAndFormat('D', 0);
    box_->SetLogScale(true);
    View().SetTopMargin(0);
    View().SetBottomMargin(0);
    View().SetPriceScale(c.height, c.high, c.low);
    TQvPriceBox strip;
    strip.SetChartBox(box_.get());
    strip.setFont(kStripFont);
    strip.resize(80, c.height);
    TStripImage img(strip);
    const int th = img.canvas.TextHeight(QStringLiteral("0"));
    const auto labels = strip.AxisLabels(img.canvas);
    ASSERT_GE(labels.size(), 2u);
    QStringList texts;
    for (size_t i = 0; i < labels.size(); ++i) {
      texts << labels[i].text;
      EXPECT_EQ(labels[i].row, View().PriceToPixel(labels[i].price));
      EXPECT_GE(labels[i].row, 0);
      EXPECT_LT(labels[i].row, c.height);
      if (i > 0) {
        EXPECT_GT(labels[i].price, labels[i - 1].price);
        // Prices rise while rows fall, hence the earlier row minus the later. Less than a text
        // height between them would make the labels overlap.
        EXPECT_GE(labels[i - 1].row - labels[i].row, th) << labels[i].text.toStdString();
      }
    }
    for (const QString& t : c.mustHave)
      EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(' ').toStdString();
    // Every decade that the chart spans holds a label.
    for (double power = 1; power < c.high; power *= 10) {
      // Skips decades that end at or below the low. For 95 to 105, power 1 ends at 10 and is
      // skipped; power 10 ends at 100, above 95, so it needs a label, and 96 serves; power 100
      // needs one as well.
      if (power * 10 <= c.low)
        continue;
      const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const TPriceLabel& l) {
        return l.price >= power && l.price < power * 10;
      });
      EXPECT_TRUE(labelled) << power << " in " << texts.join(' ').toStdString();
    }
  }
}

TEST_F(StripsTest, PriceAxisOfABarWithAnInfiniteHighHasNoLabels)
{
  OpenDaily(30, 400, 200);
  // The bar is changed in a copy and put back with ReplaceLastBar; Recalculate then lets the view
  // take up the infinite high.
  TBar broken = box_->Chart()->LastBar();
  broken.High = std::numeric_limits<float>::infinity();
  box_->Chart()->ReplaceLastBar(broken);
  View().Recalculate();
  TQvPriceBox strip;
  strip.SetChartBox(box_.get());
  strip.setFont(kStripFont);
  strip.resize(80, 200);
  TStripImage img(strip);
  EXPECT_TRUE(strip.AxisLabels(img.canvas).empty());
  strip.PaintContent(img.canvas);  // returns: no endless tick loop
}

TEST_F(StripsTest, LastPriceTag)
{
  TGlobalsScope globals;
  struct TCase {
    // The tag is yellow while the last bar is in view, red when the box is busy, and gray when the
    // range ends before the last bar, here at 20 of 30. With the option off the spot stays white.
    bool option;
    bool busy;
    int32_t lastVisible;
    QColor expected;
  } cases[] = {
      {true, false, 30, QColor(255, 255, 0)},
      {true, true, 30, QColor(255, 0, 0)},
      {true, false, 20, QColor(128, 128, 128)},
      {false, false, 30, Qt::white},
  };
  for (const TCase& c : cases) {
    OpenDaily(30, 400, 200);
    View().SetRange(1, c.lastVisible);
    box_->SetBusy(c.busy);
    QvGlobals.LastPrice = c.option;
    QWidget window;  // a strip paints while shown in its window
    TQvPriceBox strip(&window);
    strip.SetChartBox(box_.get());
    strip.setFont(kStripFont);
    strip.resize(80, 200);
    TStripImage img(strip);
    strip.RenderTo(img.canvas);
    // The tag sits at the close of the last visible bar, which for the gray case is bar 20 and not
    // bar 30.
    const int row = strip.PriceToPixel(box_->Chart()->Close(c.lastVisible));
    EXPECT_EQ(img.At(8, row), c.expected) << c.option << c.busy << c.lastVisible;
    EXPECT_EQ(img.At(6, row + 30), Qt::black);  // the axis line
  }
}

TEST_F(StripsTest, PriceMarkerIsOverlayState)
{
  OpenDaily(30, 400, 200);
  TQvPriceBox strip;
  strip.SetChartBox(box_.get());
  strip.resize(80, 200);
  strip.ShowPriceMarker(20.0f);
  ASSERT_EQ(strip.Overlays().Items().size(), 1u);
  const TOverlayItem& tag = strip.Overlays().Items()[0];
  EXPECT_EQ(tag.layer, olPriceTag);
  EXPECT_EQ(tag.text, " 20.00        ");
  EXPECT_EQ(tag.color, clWhite);
  EXPECT_EQ(tag.fill, clNavy);
  EXPECT_EQ(tag.p1.x(), 6);
}

// ---- time-study pane

namespace {

// Answers with a fixed value range and notes which bars it was asked for. The note is mutable
// because the method that fills it is const.
class TRangeAnalysis : public TTIAnalysis {
public:
  TRangeAnalysis(TChartView* view, float high, float low) : TTIAnalysis(view), high_(high), low_(low) {}
  void GetIndicatorValueRange(int32_t first, int32_t last, float& high, float& low) const override
  {
    asked = {first, last};
    high = high_;
    low = low_;
  }
  mutable std::pair<int32_t, int32_t> asked{0, 0};

private:
  float high_, low_;
};

}  // namespace

TEST_F(StripsTest, TimeStudyPaneScalesToTheIndicatorRange)
{
  OpenDaily(40, 400, 200);
  View().SetRange(5, 30);
  TQvTimeStudyBox pane;
  pane.SetChartBox(box_.get());
  pane.resize(400, 106);

  // Of the 106 rows 100 carry the values, with 3 free above and below. For 50 to 10 a row is 40 /
  // 100 = 0.4, so the top is 50 + 3 * 0.4 = 51.2 and the range 106 * 0.4 = 42.4. Equal ends, such
  // as 7 and 7, have no extent, so the pane takes 0 to 100 instead: top 103, range 106.
  struct TCase {
    float high, low;
    float top, range;
    int32_t highRow, lowRow;
  } cases[] = {{50, 10, 51.2f, 42.4f, 2, 102}, {7, 7, 103, 106, 2, 102}};
  for (const TCase& c : cases) {
    auto analysis = std::make_unique<TRangeAnalysis>(&View(), c.high, c.low);
    TRangeAnalysis* a = analysis.get();
    pane.SetAnalysis(std::move(analysis));
    pane.ComputeScale();
    // Only the visible bars, 5 to 30 of the 40, may decide the scale.
    EXPECT_EQ(a->asked, std::make_pair(5, 30));
    EXPECT_FLOAT_EQ(pane.TopValue(), c.top);
    EXPECT_FLOAT_EQ(pane.ValueRange(), c.range);
    const float low = c.high == c.low ? 0 : c.low;
    const float high = c.high == c.low ? 100 : c.high;
    EXPECT_EQ(pane.PriceToPixel(high), c.highRow);
    EXPECT_EQ(pane.PriceToPixel(low), c.lowRow);
  }

  // Not an indicator: the fixed scale.
  pane.SetAnalysis(std::make_unique<TQvAnalysis>(&View()));
  // A top of 105 with a range of 210 puts zero in the middle of the pane.
  pane.ComputeScale();
  EXPECT_FLOAT_EQ(pane.TopValue(), 105);
  EXPECT_FLOAT_EQ(pane.ValueRange(), 210);
}

// With a range of 0 a row cannot be had by dividing, yet values must still fall on the right side:
// 50 lands above the pane and 1 below its 106 rows.
TEST_F(StripsTest, TimeStudyPaneWithoutAValueRangeKeepsRowsOnTheirSide)
{
  OpenDaily(10);
  TQvTimeStudyBox pane;
  pane.SetChartBox(box_.get());
  pane.resize(400, 106);
  pane.SetValueScale(10, 5);  // high below low: no scale
  ASSERT_EQ(pane.ValueRange(), 0);
  EXPECT_LT(pane.PriceToPixel(50), 0);
  EXPECT_GT(pane.PriceToPixel(1), 106);
}

TEST_F(StripsTest, TimeBandIsCheckedSavedAndDrawn)
{
  OpenDaily(30, 310, 200);
  TQvTimeStudyBox pane;
  pane.SetChartBox(box_.get());
  pane.resize(310, 60);
  const TDateTime first = box_->Chart()->Bar(1).Date;
  const TDateTime tenth = box_->Chart()->Bar(10).Date;

  // An empty top range draws only the teal line.
  pane.SetTimeBand(false, 2, QStringLiteral("Band A"), 4, -3, 2, tenth, tenth);
  TStripImage img(pane);
  // Offsets count from bar 10: the bottom range -3 to 4 covers bars 7 to 14 and so takes in bar 9,
  // while the top range 2 to 2 is empty and leaves bar 12 white.
  pane.DrawTimeBand(img.canvas);
  EXPECT_EQ(img.At(pane.BarPixel(9), 6), QColor(0, 128, 128));
  EXPECT_EQ(img.At(pane.BarPixel(12), 3), Qt::white);

  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("pane");
  pane.SaveTimeBand(node);
  const pugi::xml_node band = node.child("timeBand");
  ASSERT_TRUE(band);
  // The fallback of 0 differs from the dates and offsets expected here, so a number that was not
  // written would fail.
  EXPECT_DOUBLE_EQ(XmlAttrFloat(band, "timeF", 0), tenth);
  EXPECT_DOUBLE_EQ(XmlAttrFloat(band, "prevTimeF", 0), tenth);
  EXPECT_STREQ(band.attribute("isHigh").value(), "0");
  EXPECT_EQ(XmlAttrInt(band, "topLeft", 0), 2);
  EXPECT_EQ(XmlAttrInt(band, "topRight", 0), 2);
  EXPECT_EQ(XmlAttrInt(band, "bottomLeft", 0), -3);
  EXPECT_EQ(XmlAttrInt(band, "bottomRight", 0), 4);
  EXPECT_EQ(XmlAttrStr(band, "name", ""), "Band A");

  pane.CheckTimeBand();
  EXPECT_TRUE(pane.HasTimeBand());
  // The last date lies three days before the first bar, so the check drops this band; the one
  // before had both dates on bar 10 and was kept.
  pane.SetTimeBand(true, 0, QStringLiteral("B"), 1, 0, 1, tenth, first - 3);
  pane.CheckTimeBand();
  EXPECT_FALSE(pane.HasTimeBand());
}

// The pane needs no chart for this. The second move replaces the line of the first, and erasing
// clears both the item and the drawn state.
TEST_F(StripsTest, PaneCrosshairMovesAsOneOverlayLine)
{
  TQvTimeStudyBox pane;
  pane.resize(200, 50);
  pane.MovePaneCrosshair(30, 5);
  pane.MovePaneCrosshair(70, 5);
  ASSERT_EQ(pane.Overlays().Items().size(), 1u);
  EXPECT_EQ(pane.Overlays().Items()[0].p1.x(), 70);
  EXPECT_TRUE(pane.CrosshairDrawn());
  pane.ErasePaneCrosshair();
  EXPECT_TRUE(pane.Overlays().IsEmpty());
  EXPECT_FALSE(pane.CrosshairDrawn());
}

TEST_F(StripsTest, TimeStudyPanePaintsBandAndFrame)
{
  OpenDaily(30, 310, 200);
  QWidget window;
  TQvTimeStudyBox pane(&window);
  pane.SetChartBox(box_.get());
  pane.resize(310, 60);
  const TDateTime tenth = box_->Chart()->Bar(10).Date;
  pane.SetTimeBand(false, 0, QStringLiteral("Band"), 0, 0, 3, tenth, tenth);
  TStripImage img(pane);
  pane.RenderTo(img.canvas);
  EXPECT_EQ(img.At(0, 30), Qt::black);
  // Column 309 is the last of the 310, so the frame is checked at both sides.
  EXPECT_EQ(img.At(309, 30), Qt::black);
  // The top range 0 to 3 counted from bar 10 covers bars 10 to 13, so bar 11 lies inside it; row
  // 30 is below the band.
  EXPECT_EQ(img.At(pane.BarPixel(11), 3), QColor(128, 0, 128));  // the top range in purple
  EXPECT_EQ(img.At(pane.BarPixel(11), 30), Qt::white);
}
