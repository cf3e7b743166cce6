/*
 * Checks the rate-of-change scan and the weekly-to-daily oscillator scan on small charts whose
 * dates and closes are known, so that the expected bars, texts and colours can be worked out by
 * hand. Daily builds the weekday chart; the functions under test turn a date into a bar, step back
 * from it to a reference bar and make the cell text from the two closes. The colour, reversal and
 * HTML tests work on plain strings and need no chart. One test evaluates the crossover formula on
 * a chart loaded from a generated price file.
 */
#include <gtest/gtest.h>

#include "core/widgets/qvgrid.h"
#include "formulas/scan/oscscan.h"
#include "formulas/scan/rocscan.h"
#include "formulas/language/formula.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "tests/formulas/scan/scanfixture.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// Weekdays from Monday 2024-01-01 to the end of February, closes 100 + index.
std::unique_ptr<TScanChart> Daily(std::vector<TDateTime> skip = {}, std::vector<float> closes = {})
{
  std::vector<TDateTime> days;
  // A skipped date leaves no gap in the bar numbers: with January 15 out, bar 11 is January 16.
  for (TDateTime d : Weekdays(Day(2024, 1, 1), 43))
    if (std::find(skip.begin(), skip.end(), d) == skip.end())
      days.push_back(d);
  // Closes passed in are matched by position to the days left after skipping, so there must be at
  // least one for each of those days.
  std::vector<float> c = closes;
  if (c.empty())
    for (size_t i = 0; i < days.size(); ++i)
      c.push_back(100.0f + float(i));
  return ClosesChart(days, c, 'D');
}

TEST(RocScanTest, ReferenceBarsAndRates)
{
  const auto chart = Daily({Day(2024, 1, 15)});   // a holiday Monday
  // Bar numbers start at 1, so a lower number means no bar; it becomes -1, which the table can
  // compare like a date.
  auto dateOf = [&](int32_t n) { return n < 1 ? TDateTime(-1) : DateOf(chart->Bar(n).Date); };
  // Days step back by bars, weeks and months by whole periods. One week back from Wednesday
  // January 17 is the last bar of the week before, January 12, not January 10. Three days back
  // from January 10 passes over the weekend to January 5.
  const struct {
    const char* name;
    TDateTime date;
    int32_t back;
    int unit;
    TDateTime want;   // -1: none
  } cases[] = {
      {"1 week back from a Wednesday", Day(2024, 1, 17), 1, ruWeeks, Day(2024, 1, 12)},
      {"2 weeks back", Day(2024, 1, 17), 2, ruWeeks, Day(2024, 1, 5)},
      {"days before bar 1", Day(2024, 1, 3), 5, ruDays, -1},
      {"3 days", Day(2024, 1, 10), 3, ruDays, Day(2024, 1, 5)},
      {"1 month back", Day(2024, 2, 14), 1, ruMonths, Day(2024, 1, 31)},
      {"month before the first", Day(2024, 1, 20), 1, ruMonths, -1},
      {"holiday: the bar before it", Day(2024, 1, 15), 0, ruDays, Day(2024, 1, 12)},
  };
  for (const auto& c : cases) {
    // The steps back start from the bar found for the scan date. For the holiday that is already
    // bar 10, January 12, so zero steps stay there.
    const int32_t b = RocScanBar(*chart, c.date);
    EXPECT_EQ(dateOf(RocReferenceBar(*chart, b, c.back, c.unit)), c.want) << c.name;
  }
  // The holiday reports Friday's close, never Tuesday's.
  EXPECT_EQ(dateOf(RocScanBar(*chart, Day(2024, 1, 15))), Day(2024, 1, 12));
  EXPECT_EQ(RocScanBar(*chart, Day(2024, 3, 4)), -1);   // after the last bar
  // 3 days back from Jan 10 (close 107) is Jan 5 (close 104): 2.9 %.
  EXPECT_EQ(RocText(*chart, Day(2024, 1, 10), {true, 3, ruDays}), QStringLiteral("2.9%"));
  // January 3 is bar 3; five bars back would fall before bar 1, so there is no rate to show.
  EXPECT_EQ(RocText(*chart, Day(2024, 1, 3), {true, 5, ruDays}), QStringLiteral("NA"));
}

TEST(RocScanTest, ZeroReferenceCloseGivesNA)
{
  std::vector<float> closes(43, 5.0f);
  // Only bar 1 closes at zero. January 2 would divide by it and gives NA, while January 3 divides
  // by a close of 5 and gives a true zero rate.
  closes[0] = 0.0f;
  const auto chart = Daily({}, closes);
  EXPECT_EQ(RocText(*chart, Day(2024, 1, 2), {true, 1, ruDays}), QStringLiteral("NA"));
  EXPECT_EQ(RocText(*chart, Day(2024, 1, 3), {true, 1, ruDays}), QStringLiteral("0.0%"));
}

TEST(RocScanTest, CellColoursAgainstTheStandard)
{
  // Row 0 holds the headings, row 1 the standard, and the charts start at row 3. The calls pass
  // the column first, then the row: 2.0 % beats the standard's 1.9 % and is green, 1.8 % is red.
  const std::vector<QStringList> rows = {
      {"", "", "", "", "1 Weeks"}, {"Std", "", "", "", "1.9%"}, {"", "", "", "", ""},
      {"A", "", "", "", "2.0%"},   {"B", "", "", "", "1.8%"},   {"C", "", "", "", "NA"},
  };
  EXPECT_EQ(RocCellColour(rows, 4, 3, true), QColor(Qt::green));
  EXPECT_EQ(RocCellColour(rows, 4, 4, true), QColor(Qt::red));
  EXPECT_EQ(RocCellColour(rows, 4, 5, true), QColor(Qt::white));
  EXPECT_EQ(RocCellColour(rows, 4, 2, true), QColor(Qt::white));   // the empty row
  EXPECT_EQ(RocCellColour(rows, 4, 3, false), QColor(Qt::white));  // no standard row
  std::vector<QStringList> naStandard = rows;
  // Without a rate in the standard row there is nothing to compare with, so the 2.0 % that was
  // green turns white.
  naStandard[1][4] = QStringLiteral("NA");
  EXPECT_EQ(RocCellColour(naStandard, 4, 3, true), QColor(Qt::white));
}

TEST(RocScanTest, HtmlEscapesNames)
{
  const QString html = GridHtmlText({{"", "Weekly Osc"}, {"<S&P> \"500\"", "Bull"}});
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;S&amp;P&gt; &quot;500&quot;")));
  EXPECT_FALSE(html.contains(QStringLiteral("<S&P>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<th>Weekly Osc</th>")));
}

TEST(QvOscScanTest, ReversalRules)
{
  // A reversal needs the state and the crossover to fit: 1 counts with Bull or BearOS, -1 with
  // Bear or BullOB. Other pairs, a crossover of 0 and a missing state give an empty text.
  const struct {
    const char* state;
    int crossover;
    const char* want;
  } cases[] = {
      {"Bull", 1, "Bullish Reversal"},   {"BearOS", 1, "Bullish Reversal"}, {"Bear", 1, ""},
      {"BullOB", 1, ""},                 {"Bear", -1, "Bearish Reversal"},  {"BullOB", -1, "Bearish Reversal"},
      {"Bull", -1, ""},                  {"BearOS", -1, ""},                {"Bull", 0, ""},
      {"", 1, ""},                       {"NA", -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QvOscReversal(QString::fromLatin1(c.state), c.crossover), QString::fromLatin1(c.want))
        << c.state << " " << c.crossover;
}

TEST(QvOscScanTest, OneChartByDate)
{
  const auto daily = Daily();
  // Weekly bars dated on the Fridays of the same weeks.
  std::vector<TDateTime> fridays;
  for (TDateTime d = Day(2024, 1, 5); d <= Day(2024, 3, 1); d += 7)
    fridays.push_back(d);
  const auto weekly = ClosesChart(fridays, {}, 'W');
  TQvOscScanOptions o;
  int asked = 0;
  // Answers 1 every time and counts the calls, which shows whether the scan needed a crossover at
  // all.
  auto up = [&](int32_t) {
    ++asked;
    return 1;
  };
  auto cells = [&](TDateTime date, bool assume = true) {
    o.date = date;
    o.assumeWeek = assume;
    return QvOscScanCells(*daily, weekly.get(), o, up);
  };
  // A Saturday: the week has a state, the day no bar.
  const QStringList weekend = cells(Day(2024, 1, 13));
  ASSERT_EQ(weekend.size(), 4);
  EXPECT_EQ(weekend[3], QStringLiteral("NA"));
  EXPECT_EQ(weekend[1], QStringLiteral("Fri 1/12/24"));
  EXPECT_EQ(asked, 0);
  // After the last weekly bar: no row.
  EXPECT_TRUE(cells(Day(2024, 3, 4)).isEmpty());
  // Without a weekly chart: no row.
  o.date = Day(2024, 1, 10);
  // Called directly because the cells helper passes the weekly chart every time.
  EXPECT_TRUE(QvOscScanCells(*daily, nullptr, o, up).isEmpty());
  // A trading day asks the crossover; a state that does not turn gives no row.
  const QStringList day = cells(Day(2024, 2, 7));
  // The count runs over the whole test, so 1 also shows that neither call without a row asked for
  // a crossover.
  EXPECT_EQ(asked, 1);
  if (!day.isEmpty())
    EXPECT_EQ(day[3], QvOscReversal(day[2], 1));
}

TEST(QvOscScanTest, CrossoverFormulaEvaluatesOnAChart)
{
  TTempRoot root;
  TPriceGenOptions g;
  g.seed = 5;
  g.bars = 600;
  ASSERT_TRUE(WritePriceFile(g, root.FilePath(QStringLiteral("x.csv")).toStdString()));
  const int32_t no = AddChartRecord(root, QStringLiteral("X"), QStringLiteral("x.csv"));
  bool ok = false;
  auto chart = TChart::CreateFromRecord(no, ok, LastBars(15700));
  ASSERT_TRUE(ok);
  TQvOscScanOptions o;
  EXPECT_EQ(o.CrossoverFormula(),
            QStringLiteral("formulaX = QvOscCrossover1(SIGNED,13,8,5,5,avg1,avg2,20,80,0,0)"));
  TVariables ns;
  int up = 0, down = 0;
  for (int32_t bar = 50; bar <= chart->BarCount(); bar += 1) {
    const int v = QvOscCrossoverValue(ns, *chart, bar, o);
    ASSERT_TRUE(v >= -1 && v <= 1) << bar;
    up += v == 1;
    down += v == -1;
  }
  // Both directions must occur; a formula stuck at 0 would pass the range check in the loop.
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

TEST(QvOscScanTest, CellColours)
{
  // Column 2 holds the daily state and column 3 the result. NA is yellow as a state but white as a
  // result.
  EXPECT_EQ(QvOscCellColour(QStringLiteral("BearOS"), 2, 1), QColor(Qt::green));
  EXPECT_EQ(QvOscCellColour(QStringLiteral("BullOB"), 2, 1), QColor(Qt::red));
  EXPECT_EQ(QvOscCellColour(QStringLiteral("NA"), 2, 1), QColor(Qt::yellow));
  EXPECT_EQ(QvOscCellColour(QStringLiteral("Bearish Reversal"), 3, 1), QColor(Qt::red));
  EXPECT_EQ(QvOscCellColour(QStringLiteral("NA"), 3, 1), QColor(Qt::white));
  EXPECT_EQ(QvOscCellColour(QString(), 2, 1), QColor(Qt::white));
}

}  // namespace
