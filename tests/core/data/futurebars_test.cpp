/*
 * Bar lists are filled from generated dates, and the bars projected past the last real one are
 * checked against the calendar, the interval and the intraday slot template. The chart tests then
 * push live and provisional bars in: one that meets the next projected slot uses it up, one that
 * misses it forces a new projection. Projections skip weekends and the current holidays, so a
 * holiday scope has to be alive before a list is filled or asked for a date. Bar numbers start at
 * 1, and projected bars follow the real ones in the same numbering.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/chartfixtures.h"
#include "core/data/chart.h"
#include "core/data/futurebars.h"

namespace {

// 5-minute bars from 09:30 to 16:00 on the given days; the last day ends at lastTime.
std::vector<TDateTime> FiveMinuteDays(const std::vector<TDateTime>& days, int lastHour = 16, int lastMinute = 0)
{
  // The end minute is included, so a full day gives (960 - 570) / 5 + 1 = 79 bars. The template
  // tests rely on that number.
  std::vector<TDateTime> out;
  for (size_t i = 0; i < days.size(); ++i) {
    const int end = i + 1 == days.size() ? lastHour * 60 + lastMinute : 16 * 60;
    for (int m = 9 * 60 + 30; m <= end; m += 5)
      out.push_back(days[i] + m / kMinutesPerDay);
  }
  return out;
}

// NextBarDate works from the interval alone, so the lists here hold no bars. Weekly dates go to
// the Friday of the following week, while a Saturday just moves by seven days. Monthly dates go to
// the last trading day of the next month and lose their time, whereas daily and weekly ones keep
// it. The unknown interval 'X' returns the date unchanged.
TEST(NextBarDateTest, EveryInterval)
{
  // 1 January 2010 and 31 December 2010 are holidays.
  THolidayScope holidays{"20100101\n20101231\n"};
  struct TCase {
    char interval;
    TDateTime from, next;
  } cases[] = {
      {'D', EncodeDate(2009, 12, 31), EncodeDate(2010, 1, 4)},                 // Thursday, over the holiday
      {'D', EncodeDateTime(2024, 1, 5, 14, 30), EncodeDateTime(2024, 1, 8, 14, 30)},   // weekend, time kept
      {'D', EncodeDate(2024, 1, 6), EncodeDate(2024, 1, 8)},                   // from a Saturday
      {'W', EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 19)},                 // Wednesday: Friday of next week
      {'W', EncodeDate(2024, 1, 19), EncodeDate(2024, 1, 26)},
      {'W', EncodeDateTime(2024, 1, 20, 9), EncodeDateTime(2024, 1, 27, 9)},   // a Saturday stays one
      {'M', EncodeDate(2010, 11, 30), EncodeDate(2010, 12, 30)},               // the 31st is a holiday
      {'M', EncodeDateTime(2023, 12, 29, 12), EncodeDate(2024, 1, 31)},        // December, time dropped
      {'M', EncodeDate(2024, 5, 31), EncodeDate(2024, 6, 28)},                 // June ends on a Sunday
      {'A', EncodeDateTime(2021, 6, 15, 8), EncodeDate(2022, 6, 15)},
      {'A', EncodeDate(2008, 2, 29), EncodeDate(2009, 2, 28)},                 // no 29 February
      {'X', 45000.5, 45000.5},
  };
  for (const TCase& c : cases) {
    TBarList list;
    list.SetIntervalAndFormat(c.interval, 2);
    EXPECT_DOUBLE_EQ(list.NextBarDate(c.from), c.next) << c.interval << " " << c.from;
  }
}

// The search runs backwards over both weekends and holidays. In February 2009 the 28th is a
// Saturday and the 27th a holiday, which leaves the 26th. The month comes before the year in the
// call.
TEST(NextBarDateTest, LastTradingDayOfMonth)
{
  THolidayScope holidays{"20090227\n20241231\n"};
  struct TCase {
    int month, year, day;
  } cases[] = {{2, 2009, 26}, {2, 2024, 29}, {4, 2024, 30}, {6, 2024, 28}, {12, 2024, 30}, {9, 2023, 29}};
  for (const TCase& c : cases)
    EXPECT_EQ(LastTradingDayOfMonth(c.month, c.year), c.day) << c.month << "/" << c.year;
}

// The projection is as long as the history but stops at 300 bars: 1000 real bars give 1300 in
// total, 40 give 80.
TEST(FutureBarsTest, CountValuesAndRemoval)
{
  THolidayScope holidays{QByteArray()};
  struct TCase {
    int real, future;
  } cases[] = {{1000, 300}, {300, 300}, {40, 40}, {1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.real);
    TBarList list;
    FillList(list, 'D', Weekdays(EncodeDate(2000, 1, 3), c.real));
    ASSERT_EQ(list.RealCount(), c.real);
    ASSERT_EQ(list.Count(), c.real + c.future);
    const TBar& last = list.Bar(c.real);
    // Dates are chained: each projected date comes from the one before it, not from the last real
    // bar plus an offset. Repeating the same chain here allows an exact comparison.
    TDateTime date = last.Date;
    for (int n = c.real + 1; n <= list.Count(); ++n) {
      const TBar& f = list.Bar(n);
      date = list.NextBarDate(date);
      EXPECT_EQ(f.Number, n);
      EXPECT_EQ(f.Date, date);
      EXPECT_TRUE(IsTradingDay(f.Date));
      // A projected bar is flat at the last real close and has no volume or open interest, so it
      // brings in no new price.
      EXPECT_EQ(f.Open, last.Close);
      EXPECT_EQ(f.High, last.Close);
      EXPECT_EQ(f.Low, last.Close);
      EXPECT_EQ(f.Close, last.Close);
      EXPECT_EQ(f.Volume, 0.0f);
      EXPECT_EQ(f.OpenInterest, 0.0f);
    }
    list.RemoveFutureBars();
    EXPECT_EQ(list.Count(), c.real);
  }

  // Finishing an intraday list without bars must neither project anything nor build a template, as
  // there is no last bar to start from.
  TBarList empty;
  empty.SetIntervalAndFormat('I', 2);
  empty.Finish();
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Template(), nullptr);
}

TEST(FutureBarsTest, IntradaySessionTemplate)
{
  // Thursday 30 and Friday 31 December 2010, a holiday on Monday 3 January 2011;
  // the last day ends at 15:00.
  THolidayScope holidays{"20110103\n"};
  const TDateTime thu = EncodeDate(2010, 12, 30), fri = EncodeDate(2010, 12, 31);
  TBarList list;
  // The three days give 79 + 79 + 67 = 225 real bars. The short last day makes the projection
  // begin in the middle of a session.
  FillList(list, 'I', FiveMinuteDays({EncodeDate(2010, 12, 29), thu, fri}, 15, 0));
  const TVirBarTemplate* tpl = list.Template();
  ASSERT_NE(tpl, nullptr);
  // The slots come from the full days, so the early end on Friday does not shorten the template.
  ASSERT_EQ(tpl->Count(), 79);
  for (int i = 0; i < 79; ++i) {
    const int m = 9 * 60 + 30 + 5 * i;
    EXPECT_EQ(tpl->Key(i), QString::asprintf("%02d:%02d", m / 60, m % 60)) << i;
  }
  EXPECT_EQ(list.IntradayInterval(), 5);
  EXPECT_EQ(list.MinuteSpan(), std::make_pair(9 * 60 + 30, 16 * 60));

  // 15:05 .. 16:00 on Friday, then Tuesday from 09:30.
  const int32_t real = list.RealCount();
  // The rest of Friday's session is filled first: k = 1 gives minute 905, which is 15:05, and k =
  // 12 gives minute 960, the 16:00 slot.
  for (int k = 1; k <= 12; ++k)
    EXPECT_DOUBLE_EQ(list.Bar(real + k).Date, fri + (15 * 60 + 5 * k) / kMinutesPerDay) << k;
  const TDateTime tue = EncodeDate(2011, 1, 4);
  // After the last slot the projection wraps to slot 0 on the next trading day. Saturday, Sunday
  // and the Monday holiday are passed over together.
  EXPECT_DOUBLE_EQ(list.Bar(real + 13).Date, tue + (9 * 60 + 30) / kMinutesPerDay);
  EXPECT_DOUBLE_EQ(list.Bar(real + 14).Date, tue + (9 * 60 + 35) / kMinutesPerDay);
  // One full template later the date has moved on by exactly one trading day, to Wednesday at the
  // opening slot.
  EXPECT_DOUBLE_EQ(list.Bar(real + 13 + 79).Date, tue + 1 + (9 * 60 + 30) / kMinutesPerDay);
  EXPECT_EQ(list.Count(), 2 * real);   // fewer than 300 real bars
}

// These histories are too short or too irregular for an ordinary session pattern. The template
// must still hold at least one slot, and the projected dates must strictly increase even where
// real bars share a minute.
TEST(FutureBarsTest, TemplateOfOneDayAndOfDegenerateData)
{
  THolidayScope holidays{QByteArray()};
  const TDateTime day = EncodeDate(2024, 1, 9);
  auto at = [day](int h, int m) { return day + (h * 60 + m) / kMinutesPerDay; };
  struct TCase {
    const char* name;
    std::vector<TDateTime> dates;
    std::vector<QString> keys;
  } cases[] = {
      // One day: bar 1, bar 2 and the last bar give the first, second and last slots.
      {"one day", {at(10, 0), at(10, 15), at(10, 30), at(10, 45), at(11, 0)},
       {"10:00", "10:15", "10:30", "10:45", "11:00"}},
      // Bars stamped with the same minute: zero gaps do not count.
      {"same minutes", {at(10, 0), at(10, 0), at(10, 0), at(10, 1), at(10, 1), at(10, 2), at(10, 2), at(10, 3)},
       {"10:00", "10:01", "10:02", "10:03"}},
      // Every bar of every day at one minute: no gap at all.
      {"no gap", {at(10, 0), at(10, 0), day + 1 + 10 / 24.0, day + 1 + 10 / 24.0, day + 2 + 10 / 24.0,
                  day + 2 + 10 / 24.0},
       {"10:00"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBarList list;
    FillList(list, 'I', c.dates);
    const TVirBarTemplate* tpl = list.Template();
    ASSERT_NE(tpl, nullptr);
    std::vector<QString> keys;
    for (int i = 0; i < tpl->Count(); ++i)
      keys.push_back(tpl->Key(i));
    EXPECT_EQ(keys, c.keys);
    // Future bars never go back in time.
    for (int n = list.RealCount() + 1; n <= list.Count(); ++n)
      ASSERT_GT(list.Bar(n).Date, list.Bar(n - 1).Date) << n;
  }

  // A session over midnight: the days split at midnight, and the template spans
  // the calendar day in steps of the usual gap.
  TBarList night;
  // The gaps inside the night session are 60 minutes, also across midnight, and the 21 hours from
  // 01:00 to 22:00 are the exception. A step of 60 minutes over 1440 gives 24 slots.
  FillList(night, 'I', {at(22, 0), at(23, 0), day + 1, day + 1 + 1 / 24.0, day + 1 + 22 / 24.0,
                        day + 1 + 23 / 24.0, day + 2, day + 2 + 1 / 24.0});
  ASSERT_NE(night.Template(), nullptr);
  ASSERT_EQ(night.Template()->Count(), 24);
  for (int h = 0; h < 24; ++h)
    EXPECT_EQ(night.Template()->Key(h), QString::asprintf("%02d:00", h));
}

TEST(FutureBarsTest, SlotsAndHistograms)
{
  // Slots are kept sorted and without duplicates whatever the order of adding: 600, 540, 600, 570
  // become 540, 570, 600.
  TVirBarTemplate tpl;
  for (int m : {600, 540, 600, 570})
    tpl.AddSlot(m / kMinutesPerDay + 0.4 / kMinutesPerDay);   // seconds are dropped
  ASSERT_EQ(tpl.Count(), 3);
  EXPECT_EQ(tpl.Key(0), "09:00");
  EXPECT_EQ(tpl.Key(2), "10:00");
  // SlotAfter looks for a strictly later slot. Minute 540 is itself slot 0 and so gives 1, and
  // minute 600, the last slot, wraps to 0.
  EXPECT_EQ(tpl.SlotAfter(0.0), 0);
  EXPECT_EQ(tpl.SlotAfter(540 / kMinutesPerDay), 1);
  EXPECT_EQ(tpl.SlotAfter(580 / kMinutesPerDay), 2);
  EXPECT_EQ(tpl.SlotAfter(600 / kMinutesPerDay), 0);

  THolidayScope holidays{QByteArray()};
  const TDateTime fri = EncodeDate(2024, 1, 5);
  // NextTime uses the slot at the current index and then advances that index, so the calls depend
  // on each other. Slot 2 gives 10:00 on Friday and wraps the index to 0. The next call therefore
  // lands on 09:00 of the next trading day, Monday, three days on.
  tpl.SetSlotIndex(2);
  EXPECT_DOUBLE_EQ(tpl.NextTime(fri + 0.3), fri + 600 / kMinutesPerDay);
  EXPECT_EQ(tpl.SlotIndex(), 0);
  EXPECT_DOUBLE_EQ(tpl.NextTime(fri + 600 / kMinutesPerDay), fri + 3 + 540 / kMinutesPerDay);
  EXPECT_EQ(tpl.SlotIndex(), 1);

  TBarListHisto histo;
  for (int m : {630, 570, 630, 570, 700})
    histo.AddTime(m / kMinutesPerDay);
  EXPECT_EQ(histo.Count(), 3);
  EXPECT_EQ(histo.MostFrequent().Count, 2);
  EXPECT_DOUBLE_EQ(histo.MostFrequent().Time, 570 / kMinutesPerDay);   // the earlier of equals
  // A third 630 breaks the tie of two against two, so the count decides before the earlier time
  // does.
  histo.AddTime(630 / kMinutesPerDay);
  EXPECT_DOUBLE_EQ(histo.MostFrequent().Time, 630 / kMinutesPerDay);
}

// Gaps of 30, 10 and 60 minutes give 10, the smallest. Two bars are too few to judge by, and a
// list that is not intraday or has one bar a day has no gap within a day; these cases fall back to
// 360.
TEST(FutureBarsTest, IntradayIntervalAndMinuteSpan)
{
  THolidayScope holidays{QByteArray()};
  const TDateTime day = EncodeDate(2024, 1, 9);
  struct TCase {
    char interval;
    std::vector<int> minutes;   // of day 1; a value of 1440 or more is on later days
    int32_t expected;
  } cases[] = {
      {'I', {600, 605, 610, 615}, 5},
      {'I', {600, 630, 640, 700}, 10},
      {'I', {600, 605}, 360},
      {'I', {600, 610, 615}, 5},                               // the last pair counts
      {'D', {0, 1440, 2880}, 360},
      {'I', {600, 1440 + 600, 2880 + 600, 4320 + 600}, 360},   // one bar a day
  };
  for (const TCase& c : cases) {
    std::vector<TDateTime> dates;
    for (int m : c.minutes)
      dates.push_back(day + m / kMinutesPerDay);
    TBarList list;
    FillList(list, c.interval, dates);
    EXPECT_EQ(list.IntradayInterval(), c.expected) << c.minutes.size();
  }

  TBarList list;
  // Without bars the span is inverted, first above second, which no real pair of minutes can be.
  // Callers can recognise the empty case by that.
  EXPECT_EQ(list.MinuteSpan(), std::make_pair(10000, -10));
  // The span covers the minutes of all days together: 720, 1080 and 360 give 360 to 1080, although
  // the earliest minute comes on the later day.
  FillList(list, 'I', {day + 0.5, day + 0.75, day + 1 + 0.25});
  EXPECT_EQ(list.MinuteSpan().first, 360);
  EXPECT_EQ(list.MinuteSpan().second, 1080);
}

// The holiday scope is a member, so it is in force before the test body builds a chart and until
// the body has ended. With an empty holiday list just the weekends are skipped.
class LiveBarTest : public ::testing::Test {
protected:
  // A chart holding the given bars.
  struct TListChart : TChart {
    explicit TListChart(char interval, const std::vector<TDateTime>& dates)
    {
      // The list is filled completely before it is handed over. After the move the chart owns it,
      // and it must not be used here.
      auto list = TBarList::CreateEmpty();
      FillList(*list, interval, dates);
      SetBars(std::move(list));
    }
  };
  std::vector<TDateTime> Dates(const TChart& c, int from)
  {
    // The dates are copied, so a snapshot taken before a live bar stays valid when the chart
    // changes its bars.
    std::vector<TDateTime> out;
    for (int n = from; n <= c.TotalBarCount(); ++n)
      out.push_back(c.Bar(n).Date);
    return out;
  }

  THolidayScope holidays_{QByteArray()};
};

TEST_F(LiveBarTest, LiveBarOnItsSlotKeepsTheFutureBarsOffItRebuildsThem)
{
  TListChart daily('D', Weekdays(EncodeDate(2024, 1, 1), 40));
  ASSERT_EQ(daily.TotalBarCount(), 80);
  const TDateTime slot = daily.Bar(41).Date;
  const std::vector<TDateTime> before = Dates(daily, 42);
  // The arguments after the date are open interest, volume, close, low, high and open, as the
  // checks below show. The half minute of difference is still taken as meeting the slot.
  daily.AddLiveBar(slot + 0.5 / kMinutesPerDay, 7, 1000, 60, 40, 70, 45);
  EXPECT_EQ(daily.BarCount(), 41);
  // The live bar takes over projected bar 41 and one new bar is added at the far end, so the total
  // grows by one, from 80 to 81.
  EXPECT_EQ(daily.TotalBarCount(), 81);   // still 40 future bars
  const TBar& live = daily.Bar(41);
  EXPECT_EQ(live.Number, 41);
  EXPECT_EQ(live.Open, 45.0f);
  EXPECT_EQ(live.High, 70.0f);
  EXPECT_EQ(live.Low, 40.0f);
  EXPECT_EQ(live.Close, 60.0f);
  EXPECT_EQ(live.Volume, 1000.0f);
  EXPECT_EQ(live.OpenInterest, 7.0f);
  // Bars 42 to 81 are 40 dates against 39 before. Without the newly added last one the two must
  // match exactly, which shows that nothing was projected anew.
  std::vector<TDateTime> after = Dates(daily, 42);
  after.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(daily.Bar(81).Number, 81);
  EXPECT_EQ(daily.Bar(81).Close, daily.Bar(80).Close);
  EXPECT_EQ(daily.MaxHigh(), 70.0f);
  EXPECT_EQ(daily.MinLow(), 10.0f);

  // Two minutes off the projected slot: the future bars are built anew.
  const TDateTime off = daily.Bar(42).Date + 2 / kMinutesPerDay;
  daily.AddLiveBar(off, 0, 0, 5, 5, 5, 5);
  EXPECT_EQ(daily.BarCount(), 42);
  // A rebuild makes the projection as long as the history again, 42 + 42. Merely extending it
  // would have given 82.
  EXPECT_EQ(daily.TotalBarCount(), 84);   // 42 future bars
  // The new projection starts from the date of the live bar itself, not from the slot it missed,
  // so the two minutes carry over.
  EXPECT_DOUBLE_EQ(daily.Bar(43).Date, daily.Bars()->NextBarDate(off));
  EXPECT_EQ(daily.Bar(43).Close, 5.0f);
  EXPECT_EQ(daily.MinLow(), 5.0f);
}

TEST_F(LiveBarTest, IntradayLiveBarsFollowTheTemplate)
{
  // The first day has 79 bars and the second 31, up to 12:00, so there are 110 real and 110
  // projected bars and the next slot is 12:05.
  TListChart intraday('I', FiveMinuteDays({EncodeDate(2024, 1, 8), EncodeDate(2024, 1, 9)}, 12, 0));
  const int32_t total = intraday.TotalBarCount();
  const TDateTime slot = intraday.Bar(intraday.BarCount() + 1).Date;
  const TDateTime lastFuture = intraday.LastSlotDate();
  intraday.AddLiveBar(slot, 0, 10, 2, 1, 3, 2);
  EXPECT_EQ(intraday.TotalBarCount(), total + 1);
  ASSERT_NE(intraday.Bars()->Template(), nullptr);
  // The projection ended at 14:35 on the following day: 48 slots up to 16:00, then 62 from 09:30.
  // The added slot is thus five minutes later and not on a new day.
  EXPECT_DOUBLE_EQ(intraday.LastSlotDate(), lastFuture + 5 / kMinutesPerDay);

  // 12:12, two minutes off the 12:10 slot: rebuilt from the next slot on.
  intraday.AddLiveBar(slot + 7 / kMinutesPerDay, 0, 10, 2, 1, 3, 2);
  EXPECT_EQ(intraday.BarCount(), 112);
  EXPECT_EQ(intraday.TotalBarCount(), 2 * 112);
  EXPECT_DOUBLE_EQ(intraday.Bar(113).Date, EncodeDate(2024, 1, 9) + (12 * 60 + 15) / kMinutesPerDay);
}

TEST_F(LiveBarTest, ProvisionalBarBeginAndEnd)
{
  for (char interval : {'D', 'I'}) {
    SCOPED_TRACE(interval);
    const std::vector<TDateTime> dates =
        interval == 'D' ? Weekdays(EncodeDate(2024, 1, 1), 30)
                        : FiveMinuteDays({EncodeDate(2024, 1, 8), EncodeDate(2024, 1, 9)}, 11, 0);
    TListChart chart(interval, dates);
    const int32_t real = chart.BarCount(), total = chart.TotalBarCount();
    const std::vector<TDateTime> projected = Dates(chart, real + 1);
    // A copy, not a reference, because the chart's last bar changes as soon as the provisional one
    // begins.
    const TBar last = chart.LastBar();

    ASSERT_TRUE(chart.BeginProvisionalBar());
    EXPECT_TRUE(chart.ProvisionalPending());
    // One provisional bar can be pending at a time, so the second call is refused and must leave
    // the counts alone.
    EXPECT_FALSE(chart.BeginProvisionalBar());
    EXPECT_EQ(chart.BarCount(), real + 1);
    EXPECT_EQ(chart.TotalBarCount(), total + 1);
    // The provisional bar stands on the first projected date but carries the prices and volume of
    // the last real bar, unlike a projected bar, whose volume is zero.
    EXPECT_EQ(chart.LastBar().Date, projected.front());
    EXPECT_EQ(chart.LastBar().Close, last.Close);
    EXPECT_EQ(chart.LastBar().Volume, last.Volume);

    chart.EndProvisionalBar();
    EXPECT_FALSE(chart.ProvisionalPending());
    EXPECT_EQ(chart.BarCount(), real);
    // Ending it also takes back the bar that was added at the far end, so the total and the
    // projected dates are as they were.
    EXPECT_EQ(chart.TotalBarCount(), total);
    EXPECT_EQ(Dates(chart, real + 1), projected);
    EXPECT_EQ(chart.Bar(real + 1).High, last.High);   // the provisional values stay
    chart.EndProvisionalBar();                          // nothing pending: no change
    EXPECT_EQ(chart.BarCount(), real);

    // A live bar on the slot afterwards extends the same projection.
    TListChart plain(interval, dates);
    // The plain chart never had a provisional bar. Equal dates over the whole range show that
    // beginning and ending one leaves no trace in later projections.
    plain.AddLiveBar(projected.front(), 0, 1, 2, 1, 3, 2);
    chart.AddLiveBar(projected.front(), 0, 1, 2, 1, 3, 2);
    EXPECT_EQ(Dates(chart, 1), Dates(plain, 1));
  }
  TChart empty;
  EXPECT_FALSE(empty.BeginProvisionalBar());
}

TEST_F(LiveBarTest, ReplaceAndUpdateTheLastBar)
{
  TListChart chart('D', Weekdays(EncodeDate(2024, 1, 1), 5));   // last bar: close 15, high 16, low 14
  TBar shared;
  // A number that does not fit, to show that the replaced bar keeps its place, 5, and takes the
  // other values.
  shared.Number = 99;
  shared.Date = chart.LastBar().Date;
  shared.Open = 20;
  shared.High = 22;
  shared.Low = 19;
  shared.Close = 21;
  shared.Volume = 500;
  chart.ReplaceLastBar(shared);
  EXPECT_EQ(chart.LastBar().Number, 5);
  EXPECT_EQ(chart.LastBar().Close, 21.0f);
  EXPECT_EQ(chart.LastBar().Volume, 500.0f);

  // The ticks build on one another. 21.5 lies inside 19 to 22 and moves the close alone, 25 raises
  // the high, and 18 lowers the low while the high of 25 remains. The tick's volume of 7 is not
  // added.
  struct TCase {
    float tick, high, low;
  } cases[] = {{21.5f, 22, 19}, {25, 25, 19}, {18, 25, 18}};
  for (const TCase& c : cases) {
    TBar tick;
    tick.Close = c.tick;
    tick.Volume = 7;
    chart.UpdateLastBar(tick);
    EXPECT_EQ(chart.LastBar().Close, c.tick);
    EXPECT_EQ(chart.LastBar().High, c.high);
    EXPECT_EQ(chart.LastBar().Low, c.low);
    EXPECT_EQ(chart.LastBar().Volume, 500.0f);
  }
}

}  // namespace
