/*
 * Opens flat charts with pivots entered by hand and checks how TfrmAnnDates counts them by month,
 * weekday or time of day. OpenFlat writes the price file, opens it in the chart box and enters the
 * pivots; Form then builds the form from that box, so OpenFlat has to come first. Each test enters
 * six pivots and expects four, because the first and the last are not counted.
 */
#include <gtest/gtest.h>

#include <QHeaderView>

#include "core/settings/qvinifile.h"
#include "core/widgets/qvgrid.h"
#include "timing/sets/ratiosets.h"
#include "timing/stats/anndatesform.h"
#include "timing/swingboxfixture.h"

namespace {

// One pivot to enter: a bar number counted from 1, and 'H' for a high or 'L' for a low.
struct TAt {
  int bar;
  char kind;
};

// A flat chart whose primary pivots are set by hand.
class AnnDatesTest : public TSwingBoxTest {
protected:
  void OpenFlat(const std::vector<TDateTime>& dates, bool intraday, const std::vector<TAt>& pivots)
  {
    std::vector<TFixtureBar> bars;
    // All bars share the same prices and differ only in date, so the pivots come from the list and
    // not from price moves.
    for (const TDateTime d : dates)
      bars.push_back({d, 100, 100.5f, 99.5f, 100});
    root_.WriteFile(QStringLiteral("p.csv"), PriceFileText(bars, intraday));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Ann Chart"), QStringLiteral("p.csv"));
    box_ = std::make_unique<TQvChartBox>();
    box_->resize(600, 300);
    ASSERT_EQ(box_->OpenChart(false, chartNo_, QChar(' ')), 0);
    View().SetRange(1, box_->Chart()->BarCount());
    TSwingParams p;
    p.SwingPct = 50;
    p.UpdatePct = 50;
    Manual().ApplyDefinition(chartNo_, intraday ? 'I' : 'D', true, p);
    for (const TAt& a : pivots)
      Manual().EditPivot(QChar(a.kind), true, box_->Chart()->Bar(a.bar));
  }

  // Bars every `step` minutes from 9:30 to 16:00 on each day.
  static std::vector<TDateTime> Session(const std::vector<TDateTime>& days, int step)
  {
    // Minutes 570 and 960 are 9:30 and 16:00, both included, so a step of 5 gives 390 / 5 + 1 = 79
    // bars a day.
    std::vector<TDateTime> out;
    for (const TDateTime d : days)
      for (int m = 570; m <= 960; m += step)
        out.push_back(d + m / 1440.0);
    return out;
  }

  std::unique_ptr<TfrmAnnDates> Form()
  {
    return std::make_unique<TfrmAnnDates>(box_->SwingsManager(), box_->Chart());
  }
};

}  // namespace

TEST_F(AnnDatesTest, DailyChartCountsByMonth)
{
  const std::vector<TDateTime> days = Weekdays(EncodeDate(2023, 1, 2), 500);
  // Turns a date into a bar number counted from 1; a date without a bar gives the next bar.
  // 2023-03-15 is 52 weekdays after the first day, hence bar 53.
  auto barOf = [&](int y, int m, int d) {
    return int(std::lower_bound(days.begin(), days.end(), EncodeDate(y, m, d)) - days.begin()) + 1;
  };
  OpenFlat(days, false,
           {{1, 'L'}, {barOf(2023, 3, 15), 'H'}, {barOf(2023, 9, 15), 'L'}, {barOf(2024, 3, 12), 'H'},
            {barOf(2024, 9, 3), 'L'}, {500, 'H'}});
  auto f = Form();
  // The starting mode depends on the chart: this daily one opens by month (2), the three-day
  // intraday one below by weekday (1). Mode 0 is time of day.
  EXPECT_EQ(f->Mode(), 2);
  ASSERT_EQ(f->BinCount(), 12);
  EXPECT_EQ(f->Labels().first(), "Jan");
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(f->Total(m), m == 3 || m == 9 ? 2 : 0) << m;
    EXPECT_EQ(f->Highs(m), m == 3 ? 2 : 0) << m;
  }
  EXPECT_EQ(f->TotalText(), "Total pivots: 4");
  // The average is taken over all bins, empty ones included: 4 / 12 = 0.33.
  EXPECT_EQ(f->AverageTitle(), "Ave. 0.33");
  // Lows and highs are percentages of their own kind, the total of all pivots: 2 of 2 highs is
  // 100%, 2 of 4 pivots is 50%.
  EXPECT_TRUE(f->HintText(3).startsWith("  low: 0, 0.0% of 2\n high: 2, 100.0% of 2\ntotal: 2, 50.0% of 4"));

  // The "Pivot Date" caption twice: reversed, then the first order again.
  const QString first = f->Grid()->Cell(0, 1);
  f->Grid()->horizontalHeader()->sectionClicked(1);
  EXPECT_NE(f->Grid()->Cell(0, 1), first);
  f->Grid()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(f->Grid()->Cell(0, 1), first);

  // The saved CSV reads back as a set table with the same cells.
  const QString path = root_.FilePath("ann.txt");
  ASSERT_TRUE(f->SaveFile(path));
  const TSetTable table = ReadSetFile(path);
  // A heading row and the four counted pivots.
  ASSERT_EQ(int(table.size()), 5);
  EXPECT_EQ(table[0][1], " Pivot Date");
  EXPECT_EQ(table[1][1], first);
  EXPECT_EQ(table[1][2], f->Grid()->Cell(0, 2));
}

TEST_F(AnnDatesTest, IntradayWeekdayAndTimeOfDayBins)
{
  // Thursday, Friday and Saturday 4 to 6 January 2024, 5-minute bars, 79 a day.
  const TDateTime thu = EncodeDate(2024, 1, 4);
  // Two days take 158 bars, so the offsets 31 and 67 are Saturday's bars at 12:00 (30 x 5 minutes
  // after 9:30) and 15:00 (66 x 5).
  OpenFlat(Session({thu, thu + 1, thu + 2}, 5), true,
           {{1, 'L'}, {79, 'H'}, {80, 'L'}, {158 + 31, 'H'}, {158 + 67, 'L'}, {237, 'H'}});
  auto f = Form();
  EXPECT_EQ(f->Mode(), 1);
  EXPECT_EQ(f->BinCount(), 5);
  // Thursday's 16:00 high; Friday's low and Saturday's two counted on Friday.
  EXPECT_EQ(f->Total(4), 1);
  EXPECT_EQ(f->Total(5), 3);

  f->SetMode(0);
  ASSERT_EQ(f->BinCount(), 14);  // 390 minutes of 30, and the 16:00 bin
  EXPECT_EQ(f->Labels()[0], "9:30\n9:59");
  EXPECT_EQ(f->Labels()[13], "16:00\n16:29");
  // The drawn values and Labels() count from 0, while Total and HintText count from 1, so index 13
  // here is bin 14 there.
  const std::vector<double> highs = f->DrawnHighs();
  ASSERT_EQ(highs.size(), 14u);
  EXPECT_EQ(highs[13], 1);  // the 16:00 high is drawn
  EXPECT_EQ(f->DrawnLows()[0], 1);   // 9:30
  EXPECT_EQ(highs[5], 1);            // 12:00
  EXPECT_EQ(f->DrawnLows()[11], 1);  // 15:00
  EXPECT_EQ(f->SumHighs() + f->SumLows(), 4);
  EXPECT_TRUE(f->HintText(14).endsWith("\n16:00 - 16:29"));

  f->SetWidth(0);  // refused
  EXPECT_EQ(f->BinCount(), 14);
  f->SetWidth(60);
  // 390 / 60 is 6 whole hours, and the started seventh gets a bin too.
  EXPECT_EQ(f->BinCount(), 7);

  f->SetWidth(30);
  // Times now count as the end of a bar: the 5-minute bar stamped 9:30 covers 9:26 to 9:30, so the
  // first bin starts four minutes earlier.
  f->SetClosingBars(true);
  EXPECT_EQ(f->Labels()[0], "9:26\n9:55");
  EXPECT_TRUE(ReadGlobalBool("Ann Dates", "Closing Bars", false) == false);  // only the check box writes
}

TEST_F(AnnDatesTest, OneMinuteSpanHasOneBin)
{
  const TDateTime d = EncodeDate(2024, 1, 8);
  std::vector<TDateTime> dates;
  for (int day = 0; day < 4; ++day)
    for (int m : {570, 571})
      dates.push_back(d + day + m / 1440.0);
  // Two bars a day, at 9:30 and 9:31, so the counted pivots on bars 2, 3, 4 and 6 all fall into
  // one bin.
  OpenFlat(dates, true, {{1, 'L'}, {2, 'H'}, {3, 'L'}, {4, 'H'}, {6, 'L'}, {8, 'H'}});
  auto f = Form();
  f->SetMode(0);
  ASSERT_EQ(f->BinCount(), 1);
  EXPECT_EQ(f->Total(1), 4);
  EXPECT_EQ(f->AverageTitle(), "Ave. 4.00");
  // The count is the whole widths in the span plus one, so a span of 0 still has a bin and 61 / 30
  // gives 2 + 1 = 3.
  EXPECT_EQ(TimeOfDayBins(0, 30), 1);
  EXPECT_EQ(TimeOfDayBins(61, 30), 3);
}
