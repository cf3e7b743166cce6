/*
 * Tests the wave patterns first on swings written by hand, then through whole scan runs over
 * generated charts. Swings and Mirror make the input for WavePatternHolds, so each hand-made case
 * is checked upwards and downwards. The fixture's Run passes the same charts through TScanRun with
 * a chosen number of workers and collects the rows in delivery order, so that runs can be compared
 * directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "formulas/scan/wavescan.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

// Swings from the last back, Sw(1) a high; Mirror turns them into the lows-first form.
TWaveSwings Swings(std::vector<double> price, std::vector<double> bar)
{
  // Index 0 is the latest swing, and both prices and bar numbers run backwards in time; bar
  // numbers therefore fall along the list.
  TWaveSwings s;
  s.price = std::move(price);
  s.bar = std::move(bar);
  s.lastButOneIsHigh = true;
  return s;
}

TWaveSwings Mirror(TWaveSwings s)
{
  // Subtracting from 200 swaps highs and lows but keeps the length of each leg, so all ratios stay
  // the same. The flag has to turn with the prices.
  for (double& p : s.price)
    p = 200.0 - p;
  s.lastButOneIsHigh = !s.lastButOneIsHigh;
  return s;
}

TEST(WavePatternTest, EachPatternOnHandMadeSwingsBothWays)
{
  const std::vector<double> b5{50, 40, 30, 20, 10}, b6{60, 50, 40, 30, 20, 10};
  // Worked by hand: W2 rises from 50 to 100 and falls to 60, giving back 80 %; at 59 it is 82 %
  // and fails. In W4 the low of 89 cuts 1 point below the earlier high of 90, 5 % of a 20-point
  // wave, while 88.8 makes 6 %. The Gartley ends at 38, giving back 62 % of the rise from 0 to
  // 100, against 70 % at 30. Turning price and time off leaves the structure checks, and all
  // Gartley and Butterfly checks, in force.
  const struct {
    const char* name;
    int pattern;
    TWaveSwings s;
    bool price, time, holds;
  } cases[] = {
      {"W2", wpW2, Swings({60, 100, 50, 90, 70}, b5), true, true, true},
      {"W2 at 82 %", wpW2, Swings({59, 100, 50, 90, 70}, b5), true, true, false},
      {"W2 structure", wpW2, Swings({60, 100, 50, 90, 40}, b5), false, false, false},
      {"W3", wpW3, Swings({50, 100, 80, 110, 90, 105}, b6), true, true, true},
      {"W3 short", wpW3, Swings({70, 100, 80, 110, 90, 105}, b6), true, false, false},
      {"W4", wpW4, Swings({90, 100, 80, 90, 70, 95, 75}, {100, 90, 70, 60, 50, 40, 30}), true, true, true},
      {"W4 time", wpW4, Swings({90, 100, 80, 90, 70, 95, 75}, {100, 70, 60, 50, 40, 30, 20}), true, true, false},
      {"W4 overlap 5 %", wpW4, Swings({89, 100, 80, 90, 70, 95, 75}, {}), false, false, true},
      {"W4 overlap 6 %", wpW4, Swings({88.8, 100, 80, 90, 70, 95, 75}, {}), false, false, false},
      {"W5", wpW5, Swings({55, 75, 60, 90, 80, 100, 70, 95}, {100, 90, 80, 75, 70, 60, 50, 40}), true, true, true},
      {"W5 overlap", wpW5, Swings({55, 82, 60, 90, 80, 100, 70, 95}, {}), false, false, false},
      {"WC", wpWC, Swings({80, 100, 90, 110, 95, 105}, b6), true, true, true},
      {"WC short", wpWC, Swings({90, 100, 90, 110, 95, 105}, b6), true, false, false},
      {"Gartley", wpGartley, Swings({38, 88, 50, 100, 0}, b5), false, false, true},
      {"Gartley off the D zone", wpGartley, Swings({30, 80, 50, 100, 0}, b5), false, false, false},
      {"Butterfly", wpButterfly, Swings({-30, 80, 50, 100, 0}, {40, 35, 30, 20, 10}), false, false, true},
      {"Butterfly time", wpButterfly, Swings({-30, 80, 50, 100, 0}, b5), false, false, false},
  };
  const TWaveRanges r;
  for (const auto& c : cases) {
    TWaveSwings s = c.s;
    // Cases without bar numbers get swings ten bars apart: 100, 90, 80 and so on. This comes
    // before Mirror, so both forms have the same bars.
    if (s.bar.empty())
      for (int i = 0; i < s.Count(); ++i)
        s.bar.push_back(100 - 10 * i);
    EXPECT_EQ(WavePatternHolds(c.pattern, s, r, c.price, c.time), c.holds) << c.name;
    EXPECT_EQ(WavePatternHolds(c.pattern, Mirror(s), r, c.price, c.time), c.holds) << c.name << " mirrored";
  }
}

TEST(WavePatternTest, SwingCountsAndOpenUpperBound)
{
  const TWaveRanges r;
  // Four swings: no W2 and no Gartley (which needs five like the others).
  const TWaveSwings four = Swings({60, 100, 50, 90}, {40, 30, 20, 10});
  for (int p = 0; p < kWavePatternCount; ++p)
    EXPECT_FALSE(WavePatternHolds(p, four, r, true, true)) << p;
  // The third W5 price test has no upper bound: any fifth wave of at least
  // 122 % of the fourth, here a thousand times it on prices near a million.
  TWaveSwings w5 = Swings({-999000, 1001, 1000, 1e6, 1e6 - 1, 1e6 + 2, 1, 1e6 + 1}, {});
  for (int i = 0; i < w5.Count(); ++i)
    w5.bar.push_back(100 - 10 * i);
  TWaveRanges loose;
  // Opens the first two price ranges from 0 to the largest int, so that of the price tests only
  // the third can still fail the pattern.
  loose.low[wrW5P1] = loose.low[wrW5P2] = 0;
  loose.high[wrW5P1] = loose.high[wrW5P2] = 2147483647;
  EXPECT_TRUE(WavePatternHolds(wpW5, w5, loose, true, false));
  // With no upper bound there is no setting to store, so the high key is empty.
  EXPECT_EQ(WaveRangeHighKey(wrW5P3), QString());
  EXPECT_EQ(WaveRangeLowKey(wrGP1), QStringLiteral("GARTLEYPRange1Low"));
  EXPECT_EQ(WaveRangeHighKey(wrBT3), QStringLiteral("ButterflyTRange3High"));
}

class WaveScanRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (int i = 0; i < 12; ++i) {
      TPriceGenOptions o;
      o.seed = uint64_t(7 + i);
      o.bars = i == 4 ? 3 : 1500;   // one chart too short for any swing
      const QString file = QStringLiteral("w%1.csv").arg(i);
      ASSERT_TRUE(WritePriceFile(o, root_.FilePath(file).toStdString()));
      items_.push_back(AddChartRecord(root_, QStringLiteral("W%1").arg(i), file));
    }
    // Puts a missing chart in the middle of the list, so the runs have to go on past it.
    items_.insert(items_.begin() + 3, 777);   // no such chart
  }

  std::vector<QStringList> Run(const TWaveScanOptions& o, int workers)
  {
    TScanRun run;
    run.SetWorkerCount(workers);
    std::vector<QStringList> rows;
    QObject::connect(&run, &TScanRun::OutcomeReady, [&](const TScanOutcome& out) {
      for (const TScanRow& r : out.rows)
        rows.push_back(r.cells);
    });
    // The spy is set up before Start so that it cannot miss the signal.
    QSignalSpy done(&run, &TScanRun::Finished);
    std::vector<TScanItem> items;
    for (int32_t no : items_)
      items.push_back({no, QString(), nullptr, 0, nullptr});
    // The options are copied into the lambda, so each worker is made from the same values.
    EXPECT_TRUE(run.Start(std::move(items), [o] { return MakeWaveScanWorker(o); }));
    EXPECT_TRUE(done.wait(60000));
    return rows;
  }

  THolidayScope holidays_{QByteArray("20101224\n")};
  TTempRoot root_;
  TLogCapture log_;
  std::vector<int32_t> items_;
};

TEST_F(WaveScanRunTest, OneWorkerAndEightAgreeAndBarsBackMovesTheTest)
{
  TWaveScanOptions o;
  // All four swing series and all patterns are on, but of the two tests only price is asked for,
  // hence the P in column 2.
  o.sw = {true, true, true, true};
  o.price = true;
  o.patterns.fill(true);
  const auto one = Run(o, 1);
  const auto eight = Run(o, 8);
  EXPECT_EQ(one, eight);
  ASSERT_FALSE(one.empty());
  for (const QStringList& row : one) {
    ASSERT_EQ(row.size(), 14);
    EXPECT_EQ(row[2], QStringLiteral("P"));
    EXPECT_TRUE(row[3].startsWith(QStringLiteral("Sw")));
    // Columns 5 to 11 are the seven patterns; a row must have at least one of them marked.
    EXPECT_TRUE(row.mid(5, 7).contains(QStringLiteral("x")));
    EXPECT_EQ(row[13], row[3].mid(2));   // the degree of the series
  }
  EXPECT_TRUE(log_.Contains(QStringLiteral("Unable to open chart #777")));
  // Testing 40 bars earlier must change the rows, and still give the same ones for one worker and
  // for eight.
  o.barsBack = 40;
  const auto back = Run(o, 8);
  EXPECT_EQ(back, Run(o, 1));
  EXPECT_NE(back, one);
}

}  // namespace
