/*
 * Feeds hand-made time hits through BuildHistogram and compares the resulting bins, grid rows and
 * chart bars with worked numbers, then checks how finished histograms are stored by name. In the
 * first half a fixture supplies a daily chart in calendar mode; a test that needs other bars calls
 * SetChart before it builds again. In the second half histograms are written, replaced, deleted
 * and read back, and row counts show what remains in the tables.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "core/time/dateformat.h"
#include "support/testsupport.h"
#include "timing/reports/histogram.h"
#include "timing/reports/savedhistograms.h"
#include "timing/swingsfixture.h"

namespace {

// A whole number is midnight, so adding k moves k days and adding 10.0 / 86400 moves ten seconds.
constexpr TDateTime kMonday = 45292.0;  // 2024-01-01

TTimeHit Hit(TDateTime date, int32_t bar, int score, int dist)
{
  TTimeHit h;
  h.date = date;
  h.targetBar = bar;
  h.score = score;
  h.dist = dist;
  return h;
}

// Keeps only date and score, in bin order, so one comparison checks the values, the number of bins
// and their sorting by date.
std::vector<std::pair<TDateTime, int>> Scores(const TScoreHistogram& h)
{
  std::vector<std::pair<TDateTime, int>> out;
  for (const THistogramBin& b : h.Bins())
    out.emplace_back(b.date, b.score);
  return out;
}

// Daily bars every calendar day from Monday 2024-01-01, future bars after them.
class THistogramTest : public ::testing::Test {
protected:
  // The comma expression writes the empty Holidays.Qv first and then passes on the bars, so the
  // file exists before the chart's constructor runs.
  THistogramTest() : chart((root.WriteFile("Holidays.Qv", ""), RandomBars(40, 3)), 'D', true, kMonday)
  {
    histogram.SetChart(&chart, true);
  }

  // Must stay above chart: members are built in declaration order, and chart's initializer already
  // writes through root.
  TTempRoot root;
  TSwingChart chart;
  TScoreHistogram histogram;
};

}  // namespace

TEST_F(THistogramTest, SpreadsScoresByDistribution)
{
  struct {
    int score, dist;
    // The expected values fit shares of 2/3, 1/3 and 1/6, rounded: 10 with Dist 4 gives 6.67, 3.33
    // and 1.67, so 7, 3 and 2. Dist counts the hit's own bin, so 0 and 1 both leave the score
    // unspread.
    std::vector<int> around;  // the hit's own bin, then 1, 2, 3 days away
  } cases[] = {
      {30, 4, {30, 20, 10, 5}}, {10, 2, {10, 7}}, {10, 4, {10, 7, 3, 2}}, {30, 3, {30, 20, 10}},
      {30, 1, {30}},           {30, 0, {30}},
  };
  for (const auto& c : cases) {
    histogram.BuildHistogram({Hit(kMonday + 10, 11, c.score, c.dist)});
    const int n = int(c.around.size());
    std::vector<std::pair<TDateTime, int>> want;
    // Mirrors the list around the hit: four values run from k = -3 to 3 and give 5, 10, 20, 30,
    // 20, 10, 5.
    for (int k = -(n - 1); k <= n - 1; ++k)
      want.emplace_back(kMonday + 10 + k, c.around[size_t(std::abs(k))]);
    EXPECT_EQ(Scores(histogram), want) << c.score << " dist " << c.dist;
  }
}

TEST_F(THistogramTest, SameDayAddsUpAndWeekendNeighboursShowTheirDay)
{
  // Friday 2024-01-05 at two times of day of the same minute, and a spread
  // onto Saturday.
  histogram.BuildHistogram({Hit(kMonday + 4, 5, 30, 0), Hit(kMonday + 4 + 10.0 / 86400, 5, 10, 2)});
  ASSERT_EQ(Scores(histogram),
            (std::vector<std::pair<TDateTime, int>>{{kMonday + 3, 7}, {kMonday + 4, 40}, {kMonday + 5, 7}}));
  const std::vector<QStringList> rows = histogram.GridRows();
  // A heading row and three bins; rows[2] is therefore Friday and rows[3] Saturday, which keeps
  // its own date instead of moving to a weekday.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (QStringList{"Day", "Target Date", "Score", ""}));
  EXPECT_EQ(rows[3][0], "Sat");
  EXPECT_EQ(rows[2][1], FormatDateTime("c", kMonday + 4));
  EXPECT_EQ(rows[2][3], "5");
}

TEST_F(THistogramTest, BarModeUsesTheNeighbouringBars)
{
  // Bars dated every two days; in bar mode the bins are the bars' dates.
  TSwingChart sparse(RandomBars(20, 4), 'D', true, kMonday, 2.0);
  histogram.SetChart(&sparse, false);
  // With bars two days apart, bars 4 and 6 lie two days from bar 5, so a spread by single days
  // would miss the dates checked here.
  histogram.BuildHistogram({Hit(sparse.Bar(5).Date, 5, 10, 2)});
  // On a daily chart the neighbours are a day away whatever the mode, and
  // land on the bars n - 1 and n + 1.
  ASSERT_EQ(histogram.Bins().size(), 3u);
  EXPECT_EQ(histogram.Bins()[0].date, sparse.Bar(4).Date);
  EXPECT_EQ(histogram.Bins()[2].date, sparse.Bar(6).Date);
  EXPECT_EQ(histogram.Bins()[2].text, sparse.ShortDateTimeText(6));
}

TEST_F(THistogramTest, IntradayCalendarModeSpreadsToNeighbouringBars)
{
  // Ten-minute bars: a score of 30 with Dist 4 keeps 30 on its own bin.
  TSwingChart intraday(RandomBars(30, 5), 'I', true, kMonday + 0.375, 10.0 / 1440);
  histogram.SetChart(&intraday, true);
  histogram.BuildHistogram({Hit(intraday.Bar(10).Date, 10, 30, 4)});
  std::vector<std::pair<TDateTime, int>> want;
  const int around[] = {5, 10, 20, 30, 20, 10, 5};
  for (int k = -3; k <= 3; ++k)
    want.emplace_back(HistogramMinute(intraday.Bar(10 + k).Date), around[k + 3]);
  EXPECT_EQ(Scores(histogram), want);
}

// Parts of a spread dated by their bars stop at the chart's first and last
// bars (future bars included) instead of piling onto them.
TEST_F(THistogramTest, SpreadBeyondTheChartsBarsIsDropped)
{
  TSwingChart daily(RandomBars(20, 4), 'D', true, kMonday);
  TSwingChart intraday(RandomBars(30, 5), 'I', true, kMonday + 0.375, 10.0 / 1440);
  // Daily bars in calendar mode are not among the cases, since there the neighbours are dated by
  // day and not by bar.
  struct {
    const char* name;
    const TSwingChart* chart;
    bool calendarDays;
  } cases[] = {{"daily bars", &daily, false}, {"intraday", &intraday, true}, {"intraday bars", &intraday, false}};
  for (const auto& c : cases) {
    histogram.SetChart(c.chart, c.calendarDays);
    const int32_t last = c.chart->TotalBarCount();
    // Without future bars the last bar would equal BarCount, and the upper limit would not be
    // tested beyond the real bars.
    ASSERT_GT(last, c.chart->BarCount()) << "the chart has future bars";
    for (const int32_t bar : {last, int32_t(1)}) {
      SCOPED_TRACE(std::string(c.name) + " bar " + std::to_string(bar));
      histogram.BuildHistogram({Hit(c.chart->Bar(bar).Date, bar, 30, 4)});
      const int around[] = {30, 20, 10, 5};
      std::vector<std::pair<TDateTime, int>> want;
      // Only the half of the spread that points into the chart survives: bars 1 to 4 for the first
      // bar, last - 3 to last for the last one.
      const int inward = bar == 1 ? 1 : -1;
      for (int k = 3; k >= 0; --k)
        want.emplace_back(HistogramMinute(c.chart->Bar(bar + inward * k).Date), around[k]);
      // Bins come in ascending date order. The loop starts at the far end, which is the earliest
      // date for the last bar but the latest for bar 1.
      if (bar == 1)
        std::reverse(want.begin(), want.end());
      EXPECT_EQ(Scores(histogram), want);
    }
  }
}

TEST_F(THistogramTest, ThresholdsRemoveScoresNotAbove)
{
  histogram.BuildHistogram({Hit(kMonday + 10, 11, 30, 4)});
  // The smallest part of this spread is 5, so a threshold of 0 removes nothing and all seven bins
  // stay.
  histogram.RemoveScoresUpTo(0);
  EXPECT_EQ(histogram.Bins().size(), 7u);
  histogram.BuildHistogram({Hit(kMonday + 10, 11, 30, 0), Hit(kMonday + 12, 13, 31, 0)});
  // A score equal to the threshold goes too: 30 is removed and 31 stays.
  histogram.RemoveScoresUpTo(30);
  EXPECT_EQ(Scores(histogram), (std::vector<std::pair<TDateTime, int>>{{kMonday + 12, 31}}));
}

TEST_F(THistogramTest, RedBarsAndWidths)
{
  // Red starts at 90 percent of the highest score, the limit included: 0.9 x 50 = 45, so 45 is red
  // and 44 is not.
  std::vector<TTimeHit> hits = {Hit(kMonday + 1, 2, 50, 0), Hit(kMonday + 2, 3, 45, 0), Hit(kMonday + 3, 4, 44, 0)};
  histogram.BuildHistogram(hits);
  int width = 0;
  std::vector<THistogramBar> bars = histogram.ChartBars(width);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_TRUE(bars[0].red);
  EXPECT_TRUE(bars[1].red);
  EXPECT_FALSE(bars[2].red);
  // 0.9 x 25 = 22.5 rounds to 22 (halves to even): 22 is red.
  histogram.BuildHistogram({Hit(kMonday + 1, 2, 25, 0), Hit(kMonday + 2, 3, 22, 0), Hit(kMonday + 3, 4, 21, 0)});
  bars = histogram.ChartBars(width);
  EXPECT_TRUE(bars[1].red);
  EXPECT_FALSE(bars[2].red);

  // The two counts sit on either side of the limit: up to 66 bars the width is 5, from 67 it drops
  // to 3. Consecutive days with Dist 0 give exactly one bin per hit.
  for (int n : {66, 67}) {
    hits.clear();
    for (int i = 0; i < n; ++i)
      hits.push_back(Hit(kMonday + i, i + 1, 10, 0));
    histogram.BuildHistogram(hits);
    histogram.ChartBars(width);
    EXPECT_EQ(width, n > 66 ? 3 : 5) << n;
  }
}

namespace {

class TSavedHistogramTest : public ::testing::Test {
protected:
  // Gives one bin per score on consecutive days from kMonday, with no text.
  static std::vector<THistogramBin> Bins(std::initializer_list<int> scores)
  {
    std::vector<THistogramBin> bins;
    TDateTime d = kMonday;
    for (int s : scores)
      bins.push_back({d++, QString(), s, 0});
    return bins;
  }

  // Counts the rows of all histograms together through a session of its own, so rows left behind
  // under a deleted number show up as well.
  static int CountRows(const QString& table)
  {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, table);
    TDataSet ds(s, table);
    ds.Open();
    return ds.RecordCount();
  }

  // Makes the second score row of any histogram numbered above `number` fail.
  static void BreakScoresAbove(int32_t number)
  {
    // The index allows one row per HistogramNumber above the limit, so a new histogram's first
    // score goes in and its second violates uniqueness. Rows up to the limit are outside the index
    // and may repeat. The scores table must already exist, so a histogram has to be written before
    // this call.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((GetDbDir() + kHistogramScoresTable).toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const QString sql =
        QString("CREATE UNIQUE INDEX fail ON HSTSCORS (HistogramNumber) WHERE HistogramNumber > %1").arg(number);
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }

  TTempRoot root;
};

}  // namespace

TEST_F(TSavedHistogramTest, SameNameReplacesOtherTypesAndChartsAddAndNumbersAreNeverReused)
{
  // Starts at -1 so that the 0 expected after the first write proves the call sets it when nothing
  // is replaced.
  int32_t replaced = -1;
  const int32_t a = WriteReportHistogram("Wave 3", 7, 0, Bins({30, 40}), replaced);
  EXPECT_EQ(replaced, 0);
  const int32_t b = WriteReportHistogram("Wave 3", 7, 1, Bins({10}), replaced);
  const int32_t c = WriteReportHistogram("Wave 3", 8, 0, Bins({10}), replaced);
  // Only this write matches a in name and both numbers; b and c each differ in one of them and
  // stay.
  const int32_t d = WriteReportHistogram("Wave 3", 7, 0, Bins({50}), replaced);
  EXPECT_EQ(replaced, a);
  EXPECT_EQ(ChartHistogramNames(7, 0), QStringList{"Wave 3"});
  EXPECT_EQ(FindChartHistogram("Wave 3", 7, 0), d);
  EXPECT_EQ(std::set<int32_t>({a, b, c, d}).size(), 4u);
  EXPECT_TRUE(ReadHistogramScores(a).empty());
  ASSERT_EQ(ReadHistogramScores(d).size(), 1u);
  EXPECT_EQ(ReadHistogramScores(d)[0].score, 50);
  // One row each for b, c and d; the two rows of a went with it.
  EXPECT_EQ(CountRows(kHistogramScoresTable), 3);

  // The highest number deleted is not given again.
  DeleteHistogram(d);
  const int32_t e = WriteReportHistogram("Other", 7, 0, Bins({5}), replaced);
  EXPECT_GT(e, d);

  // 24 characters are kept, a longer name is cut and matches its cut form.
  WriteReportHistogram("abcdefghijklmnopqrstuvwxyz", 7, 2, Bins({5}), replaced);
  EXPECT_EQ(ChartHistogramNames(7, 2), QStringList{"abcdefghijklmnopqrstuvwx"});
  // Its first 24 characters equal the cut form stored before, so it replaces that entry and the
  // count stays at 1.
  WriteReportHistogram("abcdefghijklmnopqrstuvwxQ", 7, 2, Bins({6}), replaced);
  EXPECT_EQ(ChartHistogramNames(7, 2).size(), 1);
}

TEST_F(TSavedHistogramTest, AScoreWriteFailureLeavesBothTablesWhole)
{
  int32_t replaced = 0;
  const int32_t old = WriteReportHistogram("Keep", 3, 0, Bins({30, 40, 50}), replaced);
  BreakScoresAbove(old);
  // Two scores are needed, because the first row still succeeds. By then the write is under way,
  // and the checks below require that the old histogram keeps its number and all three scores and
  // that no new entry remains.
  EXPECT_THROW(WriteReportHistogram("Keep", 3, 0, Bins({1, 2}), replaced), std::exception);
  EXPECT_EQ(FindChartHistogram("Keep", 3, 0), old);
  EXPECT_EQ(ChartHistogramList(3, 0).size(), 1u);
  EXPECT_EQ(ReadHistogramScores(old).size(), 3u);
  EXPECT_EQ(CountRows(kHistogramsTable), 1);
}
