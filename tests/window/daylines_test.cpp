// The previous-day projection and daily pivot lines, through the window's
// "PDL" and "DPL" calls.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <memory>
#include <vector>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/settings/vuzezoini.h"
#include "core/time/datetime.h"
#include "drawing/lineset.h"
#include "drawing/objects/trend.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"

namespace {

// A copy of a line's first point and style. Being plain values, these stay readable after the
// window removes or rebuilds its lines.
struct TSeen {
  TDateTime Date;
  float Price;
  int Label;
  int Width;
  TColor Colour;
};

// Two days: the second of 2024-01-02 has equal highs (bars 2 and 3) and equal
// lows (bars 1 and 3), so the later bar 3 carries both.
const QByteArray kTwoDays =
    "Date,Time,Open,High,Low,Close\n"
    "2024-01-02,09:30,10,11,8,10.5\n"
    "2024-01-02,09:45,10.5,12,9,11.5\n"
    "2024-01-02,10:00,11.5,12,8,11.75\n"
    "2024-01-02,10:15,11.75,11.9,9.5,11\n"
    "2024-01-03,09:30,11,13,10,12\n"
    "2024-01-03,09:45,12,14,11,13\n";

// Each test opens charts from short price texts, calls the window's day line commands and compares
// the lines found in the main line set. The two kinds of line share that set and are told apart by
// tag alone.
class DayLinesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    area_->show();
  }
  void TearDown() override
  {
    area_.reset();
    SetUndoDir(QString());
  }
  // Every call rewrites the same file and adds a new chart record, so a test can open several
  // charts in turn. Earlier windows stay open in the area until TearDown.
  TChartChildWindow* Open(const QByteArray& text, QChar type = QChar('I'))
  {
    root_.WriteFile(QStringLiteral("p.csv"), text);
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 500);
    w->show();
    TOpenChartRequest r;
    r.ChartNumber = AddChartRecord(root_, QStringLiteral("Prices"), QStringLiteral("p.csv"), type);
    r.ChartType = type;
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }
  // The main line set's members of the tag, in member order.
  static std::vector<TSeen> Lines(TChartChildWindow* w, const QString& tag)
  {
    std::vector<TSeen> seen;
    const TLineSet* set = w->ChartBox()->MainLineSet<TLineSet>();
    for (int i = 0; i < set->Count(); ++i)
      if (const TLine* m = set->Item(i); m->TagName() == tag)
        seen.push_back({m->Point1().Date, m->Point1().Price, m->LabelType(), m->Width(), m->Color()});
    return seen;
  }
  static std::vector<TSeen> Projection(TChartChildWindow* w) { return Lines(w, QStringLiteral("ldProjPrice")); }
  static std::vector<TSeen> Pivots(TChartChildWindow* w) { return Lines(w, QStringLiteral("pdl")); }
  // A date is a day number plus a fraction of a day, so the sum gives the bar's time. The
  // tolerance of 1e-6 used in the checks is about 0.09 seconds.
  static TDateTime At(int day, int hour, int minute) { return EncodeDate(2024, 1, day) + EncodeTime(hour, minute, 0, 0); }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(DayLinesTest, ProjectionMarksOpenCloseLowHighOfThePreviousDayOnce)
{
  TChartChildWindow* w = Open(kTwoDays);
  // Applying twice must still give four lines, not eight: the second call replaces the first set.
  for (int round = 0; round < 2; ++round)
    w->ApplyDayProjection(true);
  EXPECT_TRUE(w->ChartBox()->State().DayProjectionShown());
  const std::vector<TSeen> lines = Projection(w);
  ASSERT_EQ(lines.size(), 4u);
  // The last bar is on 3 January, so the lines describe 2 January. They come in the order open,
  // close, low, high, each dated at the bar that set the price: the open at 09:30, the close at
  // 10:15.
  const struct {
    TDateTime date;
    float price;
    int label;
  } want[] = {{At(2, 9, 30), 10.0f, 28}, {At(2, 10, 15), 11.0f, 29}, {At(2, 10, 0), 8.0f, 27},
              {At(2, 10, 0), 12.0f, 26}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[i].Date, want[i].date, 1e-6);
    EXPECT_FLOAT_EQ(lines[i].Price, want[i].price);
    EXPECT_EQ(lines[i].Label, want[i].label);
    EXPECT_EQ(lines[i].Colour, 12632256);
  }
  EXPECT_TRUE(Pivots(w).empty());

  w->ApplyDayProjection(false);
  EXPECT_TRUE(Projection(w).empty());
  EXPECT_FALSE(w->ChartBox()->State().DayProjectionShown());
}

TEST_F(DayLinesTest, PivotsByHandAtTheBarAfterThePreviousDay)
{
  // H 12, L 8, C 11: P = 31/3, R1 = 2P - 8, S1 = 2P - 12, R2 = P + 4, S2 = P - 4.
  const float p = 31.0f / 3.0f;
  TChartChildWindow* w = Open(kTwoDays);
  w->ApplyDailyPivots(true);
  w->ApplyDailyPivots(true);
  EXPECT_TRUE(w->ChartBox()->State().DailyPivotsShown());
  const std::vector<TSeen> lines = Pivots(w);
  ASSERT_EQ(lines.size(), 4u);
  // In the order R1, S1, R2, S2 this gives about 12.667, 8.667, 14.333 and 6.333.
  const float prices[] = {2 * p - 8, 2 * p - 12, p + 4, p - 4};
  const int labels[] = {40, 39, 42, 41};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[i].Price, prices[i], 1e-4);
    EXPECT_EQ(lines[i].Label, labels[i]);
    // The pivots are computed from 2 January but start at the first bar of 3 January, the day they
    // apply to.
    EXPECT_NEAR(lines[i].Date, At(3, 9, 30), 1e-6);
    EXPECT_EQ(lines[i].Width, 1);
  }

  // The options reach the window only through Save(), and the next call with true reads them. With
  // R2 and S2 off, R1 and S1 remain, so two lines are expected.
  TDailyPivotLevelsOptions o;
  o.Thick = true;
  o.R2 = o.S2 = false;
  o.LineColor = 255;
  ASSERT_TRUE(o.Save());
  w->ApplyDailyPivots(true);
  const std::vector<TSeen> thick = Pivots(w);
  ASSERT_EQ(thick.size(), 2u);
  EXPECT_EQ(thick[0].Width, 3);
  EXPECT_EQ(thick[1].Colour, 255);

  w->ApplyDailyPivots(false);
  EXPECT_TRUE(Pivots(w).empty());
  EXPECT_FALSE(w->ChartBox()->State().DailyPivotsShown());
}

TEST_F(DayLinesTest, EdgeCases)
{
  {
    SCOPED_TRACE("daily chart");
    TChartChildWindow* w = Open("Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n2024-01-03,1.5,2.5,1,2\n",
                                QChar('D'));
    // On a daily chart both calls are accepted but draw nothing.
    w->ApplyDayProjection(true);
    w->ApplyDailyPivots(true);
    EXPECT_TRUE(Projection(w).empty());
    EXPECT_TRUE(Pivots(w).empty());
  }
  {
    SCOPED_TRACE("one day only");
    TChartChildWindow* w = Open("Date,Time,Open,High,Low,Close\n"
                                "2024-01-03,09:30,11,13,10,12\n"
                                "2024-01-03,09:45,12,14,11,13\n");
    // With no earlier day in the file, its only day serves as the source for both kinds of line.
    w->ApplyDayProjection(true);
    w->ApplyDailyPivots(true);
    const std::vector<TSeen> lines = Projection(w);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(lines[0].Price, 11.0f);  // open of the day's first bar
    EXPECT_FLOAT_EQ(lines[1].Price, 13.0f);  // close of its last bar
    EXPECT_FLOAT_EQ(lines[2].Price, 10.0f);
    EXPECT_FLOAT_EQ(lines[3].Price, 14.0f);
    const TChart* chart = w->Chart();
    // The chart must hold further bars after the last priced one. The pivots belong to the bar
    // after the source day, here bar 2 + 1 = 3, and take their date from it.
    ASSERT_GT(chart->TotalBarCount(), chart->BarCount());
    const std::vector<TSeen> pivots = Pivots(w);
    ASSERT_EQ(pivots.size(), 4u);
    EXPECT_GT(pivots[0].Date, chart->LastBar().Date);
    EXPECT_NEAR(pivots[0].Date, chart->Bar(chart->BarCount() + 1).Date, 1e-9);
  }
  {
    SCOPED_TRACE("previous day of one bar");
    TChartChildWindow* w = Open("Date,Time,Open,High,Low,Close\n"
                                "2024-01-02,15:45,7,9,6,8\n"
                                "2024-01-03,09:30,11,13,10,12\n");
    w->ApplyDayProjection(true);
    const std::vector<TSeen> lines = Projection(w);
    ASSERT_EQ(lines.size(), 4u);
    // One bar supplies the open, close, low and high, so the four lines share its date.
    for (const TSeen& l : lines)
      EXPECT_NEAR(l.Date, At(2, 15, 45), 1e-6);
    EXPECT_FLOAT_EQ(lines[0].Price, 7.0f);
  }
  {
    SCOPED_TRACE("labels off, some switches off");
    // This block comes after the others because they expect four lines per kind, and the switches
    // saved here would reduce that.
    TLastDayProjectionOptions o;
    o.PrintLabels = false;
    o.Close = o.Low = false;
    ASSERT_TRUE(o.Save());
    TDailyPivotLevelsOptions p;
    p.PrintLabels = false;
    p.S2 = p.R2 = false;
    ASSERT_TRUE(p.Save());
    TChartChildWindow* w = Open(kTwoDays);
    w->ApplyDayProjection(true);
    w->ApplyDailyPivots(true);
    const std::vector<TSeen> lines = Projection(w);
    // With close and low off, the open at 10 and the high at 12 move up to places 0 and 1, so no
    // gap is left for the missing lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].Price, 10.0f);
    EXPECT_FLOAT_EQ(lines[1].Price, 12.0f);
    // Label type 0 means that the line carries no label.
    for (const TSeen& l : lines)
      EXPECT_EQ(l.Label, 0);
    ASSERT_EQ(Pivots(w).size(), 2u);
    EXPECT_EQ(Pivots(w)[0].Label, 0);

    SCOPED_TRACE("every pivot switch off");
    // R2 and S2 are still off in p, so this turns off the last two. The call must then remove the
    // old pivots without adding new ones, and the two projection lines stay.
    p.S1 = p.R1 = false;
    ASSERT_TRUE(p.Save());
    w->ApplyDailyPivots(true);
    EXPECT_TRUE(Pivots(w).empty());
    EXPECT_EQ(Projection(w).size(), 2u);
  }
}

TEST_F(DayLinesTest, NewDayMovesTheProjectionWhileItIsShown)
{
  TChartChildWindow* w = Open(kTwoDays);
  w->ApplyDayProjection(true);
  w->ApplyDailyPivots(true);
  TBar bar;
  bar.Date = At(4, 9, 30);
  bar.Open = 20;
  bar.High = 21;
  bar.Low = 19;
  bar.Close = 20.5f;
  // The first bar of 4 January is the seventh on the chart and makes 3 January the previous day.
  // The projection moves there without another call: open 11 at 09:30, high 14.
  w->AppendLiveBar(bar);
  ASSERT_EQ(w->Chart()->BarCount(), 7);
  std::vector<TSeen> lines = Projection(w);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0].Date, At(3, 9, 30), 1e-6);
  EXPECT_FLOAT_EQ(lines[0].Price, 11.0f);
  EXPECT_FLOAT_EQ(lines[3].Price, 14.0f);
  // Pivots are rebuilt only by their button.
  EXPECT_NEAR(Pivots(w)[0].Date, At(3, 9, 30), 1e-6);

  // Once hidden, the projection must stay away when another new day begins. Only the date of the
  // bar changes for this second append.
  w->ApplyDayProjection(false);
  bar.Date = At(5, 9, 30);
  w->AppendLiveBar(bar);
  EXPECT_TRUE(Projection(w).empty());
}

}  // namespace
