/*
 * Drives three chart date tools by handing bar numbers to their forms as if clicked, then reads
 * back grid cells, prompts and mouse modes. The forms are shared instances that find their chart
 * through the host set in SetUp, so the host must be in place before a form is used. Each test
 * opens a chart, adds pivots if the tool measures swings, picks the bar or calendar day axis, then
 * shows the form. Showing puts the chart box in a pick mode, and closing puts the default mode
 * back.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>

#include "core/widgets/qvgrid.h"
#include "timing/dialogs/datetools.h"
#include "timing/swingboxfixture.h"

namespace {

constexpr TDateTime kMonday = 45292.0;  // 2024-01-01

// Replacement levels for one bar. The bar number is one-based, as in the chart, so OpenBars
// subtracts 1 to index its vector.
struct TBarLevels {
  int bar;
  float low, high;
};

// A pivot: its bar and whether it is a high.
using TGivenPivot = std::pair<int32_t, bool>;

class DateToolsTest : public TSwingBoxTest {
protected:
  void SetUp() override
  {
    // Zeroed here and not only at construction, because one test calls SetUp again for each of its
    // cases on the same fixture object.
    begun_ = ended_ = 0;
    TDateToolHost host;
    // Reads box_ at each call, so a chart opened after SetHost is still the one the forms find.
    host.ActiveBox = [this] { return box_.get(); };
    host.BeginToolWindow = [this] { ++begun_; };
    host.EndToolWindow = [this] { ++ended_; };
    TDateToolForm::SetHost(host);
  }
  void TearDown() override
  {
    // Freeing the shared forms makes the next test or case start with new ones, without leftover
    // picks or text.
    TCompareTwoSwingsForm::FreeInstance();
    TTimeBetweenDatesForm::FreeInstance();
    TfrmFuturePastDates::FreeInstance();
    // The host's lambdas capture this fixture, so they must be gone before it is destroyed.
    TDateToolForm::SetHost({});
  }

  // 40 daily bars (or hourly 9:00 to 16:00 ones) with low 10 and high 12
  // unless a bar is given other levels.
  void OpenBars(const std::vector<TBarLevels>& levels = {}, QChar type = QChar('D'), int count = 40)
  {
    std::vector<TDateTime> dates;
    if (type == QChar('I')) {
      // Eight hourly bars make a day, and the extra day covers a count that 8 does not divide. Bar
      // n falls on hour 9 + (n - 1) % 8, so bar 3 is 11:00 and bar 9 is 9:00 of the second day.
      for (TDateTime day : Weekdays(kMonday, count / 8 + 1))
        for (int h = 9; h <= 16 && int(dates.size()) < count; ++h)
          dates.push_back(day + h / 24.0);
    } else {
      dates = Weekdays(kMonday, count);
    }
    std::vector<TFixtureBar> bars;
    for (TDateTime d : dates)
      bars.push_back({d, 11, 12, 10, 11});
    for (const TBarLevels& l : levels) {
      bars[l.bar - 1].low = l.low;
      bars[l.bar - 1].high = l.high;
      // The midpoint keeps open and close within the new range. A flat bar of 10 and 10 gets 10
      // for all four prices.
      bars[l.bar - 1].open = bars[l.bar - 1].close = (l.low + l.high) / 2;
    }
    Open(bars, 600, 300, type);
  }

  // A manual primary holding exactly the given pivots.
  void SetPivots(const std::vector<TGivenPivot>& pivots)
  {
    TSwingParams p;
    p.MinBars = 1;
    p.SwingPct = 10;
    p.UpdateMinBars = 1;
    p.UpdatePct = 10;
    // Building from a definition is just a way to get a primary file. The pivots it finds are then
    // removed so that only the given ones remain.
    Manual().ApplyDefinition(chartNo_, box_->IntervalLetter(), true, p);
    TSwings* f = Manual().PrimaryFile();
    ASSERT_NE(f, nullptr);
    // Pivots are numbered from 1 and the rest move up after a removal, so taking the first one
    // until the count is 0 empties the file.
    while (f->PivotCount() > 0)
      f->RemovePivot(f->Pivot(1));
    for (const auto& [bar, high] : pivots) {
      const TBar& b = box_->Chart()->Bar(bar);
      // The price decides the kind: above the bar's high gives a high pivot, at its low a low
      // pivot.
      Manual().TogglePivot(true, b, high ? b.High + 1 : b.Low);
    }
    // Catches a toggle that added nothing or removed an earlier pivot. The assertion leaves only
    // this helper, so the calling test would still run on.
    ASSERT_EQ(f->PivotCount(), int32_t(pivots.size()));
  }

  void CalendarDays(bool on)
  {
    box_->State().SetDayAxis(on ? qsCalendarDays : qsBarsAxis);
    ASSERT_EQ(box_->State().CalendarDays(), on);
  }

  int begun_ = 0, ended_ = 0;
};

// Gives three complete swings, bars 1 to 11, 11 to 26 and 26 to 36, and leaves bars 37 to 40 after
// the last pivot.
const std::vector<TGivenPivot> kFourPivots = {{1, false}, {11, true}, {26, false}, {36, true}};

TEST_F(DateToolsTest, CompareTwoSwingsRatiosAndEmptyCells)
{
  // The expected texts cover the first swing's change, the second swing's time and the three
  // ratios of swing 2 to swing 1. An empty text means the value cannot be divided out.
  struct TCase {
    const char* name;
    std::vector<TBarLevels> levels;
    bool calendarDays;
    QString timeHeading, change1, time, timeRatio, rangeRatio, changeRatio;
  };
  // In the first case swing 1 gains 2 on 10, or 20%, and swing 2 loses 2 on 12, or 16.67%, so the
  // range ratio is -2 / 2 = -1.000 and the change ratio -16.67 / 20 = -0.833. A flat first swing
  // leaves both ratios without a divisor. A first price of 0 only rules out the percentages, and
  // the range ratio is still -2 / 12 = -0.167.
  const std::vector<TCase> cases = {
      // Swing 1: bars 1 to 11, 10 to 12; swing 2: bars 11 to 26, 12 to 10.
      {"10 and 15 bars", {}, false, "Bars", "20.00%", "15", "1.500", "-1.000", "-0.833"},
      // Two and three calendar weeks.
      {"14 and 21 days", {}, true, "CDs", "20.00%", "21", "1.500", "-1.000", "-0.833"},
      {"flat first swing", {{1, 10, 10}, {11, 10, 10}}, false, "Bars", "0.00%", "15", "1.500", "", ""},
      {"first price 0", {{1, 0, 12}}, false, "Bars", "", "15", "1.500", "-0.167", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new form and zeroed counters, or the check for exactly one begin and one
    // end would fail from the second case on.
    TearDown();
    SetUp();
    OpenBars(c.levels);
    SetPivots(kFourPivots);
    CalendarDays(c.calendarDays);
    TCompareTwoSwingsForm* form = TCompareTwoSwingsForm::Instance();
    form->show();
    EXPECT_EQ(box_->State().MouseMode(), mmPickCompareSwings);
    TQvGrid* g = form->Grid();
    EXPECT_EQ(g->Cell(0, 3), c.timeHeading);
    EXPECT_EQ(form->Prompt(), QStringLiteral("Click on bar to select first swing."));
    // Bar 5 lies inside the swing from bar 1 to bar 11, so the row shows the dates of those pivots
    // and not that of the clicked bar.
    form->BarClicked(5);
    EXPECT_EQ(form->Prompt(), QStringLiteral("Click on bar to select second swing."));
    EXPECT_EQ(g->Cell(1, 1), box_->Chart()->BarDateText(1));
    EXPECT_EQ(g->Cell(1, 2), box_->Chart()->BarDateText(11));
    EXPECT_EQ(g->Cell(1, 7), c.change1);
    EXPECT_EQ(g->Cell(3, 3), QString()) << "no ratio before the second swing";
    form->BarClicked(20);
    EXPECT_EQ(form->Prompt(), QString());
    EXPECT_EQ(g->Cell(2, 3), c.time);
    EXPECT_EQ(g->Cell(3, 3), c.timeRatio);
    EXPECT_EQ(g->Cell(3, 6), c.rangeRatio);
    EXPECT_EQ(g->Cell(3, 7), c.changeRatio);
    form->close();
    EXPECT_EQ(box_->State().MouseMode(), mmDefault);
    EXPECT_EQ(begun_, 1);
    EXPECT_EQ(ended_, 1);
  }
}

TEST_F(DateToolsTest, CompareIgnoresClicksOutsideASwingAndAfterTheSecondUntilClear)
{
  OpenBars();
  SetPivots(kFourPivots);
  TCompareTwoSwingsForm* form = TCompareTwoSwingsForm::Instance();
  form->show();
  TQvGrid* g = form->Grid();
  form->BarClicked(38);  // after the last pivot: a swing without an end
  EXPECT_EQ(g->Cell(1, 1), QString());
  EXPECT_EQ(form->Prompt(), QStringLiteral("Click on bar to select first swing."));
  // The later swing is picked first. The rows follow the order of the clicks, not the order of
  // time.
  form->BarClicked(30);
  form->BarClicked(15);
  EXPECT_EQ(g->Cell(1, 1), box_->Chart()->BarDateText(26));
  EXPECT_EQ(g->Cell(2, 1), box_->Chart()->BarDateText(11));
  form->BarClicked(5);  // a third swing is not taken
  EXPECT_EQ(g->Cell(2, 1), box_->Chart()->BarDateText(11));
  for (QPushButton* b : form->findChildren<QPushButton*>())
    if (b->text() == QLatin1String("Clear"))
      b->click();
  // Row 0 and column 0 hold captions, so only the cells from 1 on must be empty.
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 8; ++c)
      EXPECT_EQ(g->Cell(r, c), QString()) << r << "," << c;
  EXPECT_EQ(g->Cell(0, 1), QStringLiteral("1st Pivot")) << "the captions stay";
  EXPECT_EQ(g->Cell(3, 0), QStringLiteral("Sw 2/1"));
  form->BarClicked(5);
  EXPECT_EQ(g->Cell(1, 1), box_->Chart()->BarDateText(1));
}

TEST_F(DateToolsTest, TimeBetweenDatesInBarsAndCalendarDays)
{
  OpenBars();
  TTimeBetweenDatesForm* form = TTimeBetweenDatesForm::Instance();
  form->show();
  EXPECT_EQ(box_->State().MouseMode(), mmPickTimeBetweenDates);
  TQvGrid* g = form->Grid();
  ASSERT_EQ(g->columnCount(), 3);
  EXPECT_EQ(form->width(), 238);
  EXPECT_EQ(g->Rows(false)[0], (QStringList{"1st Date", "2nd Date", "Bars"}));
  EXPECT_EQ(form->Prompt(), QStringLiteral("Click on first bar."));
  form->BarClicked(20);
  EXPECT_EQ(form->Prompt(), QStringLiteral("Click on second bar."));
  form->BarClicked(5);  // left of the first
  form->BarClicked(30);  // ignored until Clear
  // The count is signed, second minus first: 5 - 20 = -15. Had the third click counted, it would
  // not be -15.
  EXPECT_EQ(g->Rows(false)[1],
            (QStringList{box_->Chart()->BarDateText(20), box_->Chart()->BarDateText(5), "-15"}));
  form->close();
  EXPECT_EQ(box_->State().MouseMode(), mmDefault);

  // The axis is switched while the form is closed. The same form must then rebuild its columns and
  // width when shown again.
  CalendarDays(true);
  form->show();
  ASSERT_EQ(g->columnCount(), 6);
  EXPECT_EQ(form->width(), 466);
  EXPECT_EQ(g->Cell(1, 0), QString()) << "emptied on showing";
  form->BarClicked(1);
  form->BarClicked(11);
  // Bars 1 and 11 are Mondays two weeks apart: 10 bars, 14 calendar days and 14 / 7 = 2.0 weeks.
  EXPECT_EQ(g->Rows(false)[1].mid(2), (QStringList{"10", "14", "2.0", "0.5"}));
}

TEST_F(DateToolsTest, IntradayCalendarDaysRoundEachDateInCompareButOnlyTheDifferenceInTimeBetween)
{
  // Bars 3 and 5 are 11:00 and 13:00 of the first day.
  OpenBars({}, QChar('I'), 24);
  SetPivots({{3, false}, {5, true}, {12, false}});
  CalendarDays(true);
  TCompareTwoSwingsForm* compare = TCompareTwoSwingsForm::Instance();
  compare->show();
  // As fractions of a day, 11:00 is 0.458 and rounds down while 13:00 is 0.542 and rounds up, so
  // rounding each date first gives a difference of 1.
  compare->BarClicked(4);
  EXPECT_EQ(compare->Grid()->Cell(1, 3), QStringLiteral("1"));
  compare->close();

  TTimeBetweenDatesForm* between = TTimeBetweenDatesForm::Instance();
  between->show();
  EXPECT_EQ(between->Grid()->Cell(0, 0), QStringLiteral("1st Date-Time"));
  between->BarClicked(3);
  between->BarClicked(5);
  // The same two bars are 2 apart, but the difference of 2 / 24 = 0.083 day rounds to 0 because
  // only the result is rounded.
  EXPECT_EQ(between->Grid()->Cell(1, 2), QStringLiteral("2"));
  EXPECT_EQ(between->Grid()->Cell(1, 3), QStringLiteral("0"));
}

TEST_F(DateToolsTest, FuturePastDatesUnitsAndEdges)
{
  OpenBars();
  TfrmFuturePastDates* form = TfrmFuturePastDates::Instance();
  form->show();
  EXPECT_EQ(box_->State().MouseMode(), mmPickFuturePastDates);
  EXPECT_EQ(form->UnitText(), QStringLiteral("Bars"));
  const TChart& chart = *box_->Chart();
  // Expected dates at a distance of units on both sides of the reference bar. A side that falls
  // off the chart's bars is empty while the other may still have a date.
  struct TCase {
    int32_t units;
    QString before, after;
  };
  // Reference bar 10 in bar mode.
  const std::vector<TCase> barCases = {
      {0, chart.BarLongDateText(10), chart.BarLongDateText(10)},
      {9, chart.BarLongDateText(1), chart.BarLongDateText(19)},
      {10, QString(), chart.BarLongDateText(20)},  // bar 0 does not exist
      {30, QString(), chart.BarLongDateText(40)},
      {chart.TotalBarCount(), QString(), QString()},  // past the future bars
  };
  form->SetReferenceBar(10);
  EXPECT_EQ(form->ReferenceDate(), chart.BarLongDateText(10));
  for (const TCase& c : barCases) {
    form->UnitsEdit()->setValue(c.units);
    EXPECT_EQ(form->DateBefore(), c.before) << c.units;
    EXPECT_EQ(form->DateAfter(), c.after) << c.units;
  }
  // Only 40 bars have prices, so bar 45, which is 10 + 35, can only be a future bar. The assertion
  // makes sure that it exists.
  ASSERT_GT(chart.TotalBarCount(), 45) << "future bars are counted";
  form->UnitsEdit()->setValue(35);
  EXPECT_EQ(form->DateAfter(), chart.BarLongDateText(45));
  form->close();

  CalendarDays(true);
  form->show();
  EXPECT_EQ(form->UnitText(), QStringLiteral("CDs"));
  EXPECT_EQ(form->ReferenceDate(), QString()) << "emptied on showing";
  form->UnitsEdit()->setValue(0);
  form->SetReferenceBar(1);  // Monday 1 January 2024
  EXPECT_EQ(form->DateBefore(), QStringLiteral("Mon 1-Jan-24"));
  EXPECT_EQ(form->DateAfter(), QStringLiteral("Mon 1-Jan-24"));
  // Calendar days include the weekend: three days before Monday the 1st is Friday the 29th. That
  // date lies before the first bar and is still given, unlike in bar mode.
  form->UnitsEdit()->setValue(3);
  EXPECT_EQ(form->DateBefore(), QStringLiteral("Fri 29-Dec-23"));
  EXPECT_EQ(form->DateAfter(), QStringLiteral("Thu 4-Jan-24"));
  form->close();
}

TEST_F(DateToolsTest, FuturePastDatesUnitNameFollowsTheChartInterval)
{
  const std::pair<QChar, QString> cases[] = {{QChar('W'), "Weeks"}, {QChar('M'), "Months"}, {QChar('I'), "Bars"}};
  for (const auto& [type, unit] : cases) {
    OpenBars({}, type == QChar('I') ? type : QChar('D'), 80);
    // Weekly and monthly charts are reopened from the daily record just made, and 0 means the
    // chart opened. Intraday bars are already of the wanted type.
    if (type != QChar('I'))
      ASSERT_EQ(box_->OpenChart(false, chartNo_, type), 0);
    TfrmFuturePastDates* form = TfrmFuturePastDates::Instance();
    // The form is not freed between the cases, so it must take the unit from the current chart
    // each time it is shown.
    form->show();
    EXPECT_EQ(form->UnitText(), unit) << type.toLatin1();
    form->close();
  }
}

}  // namespace
