/*
 * Checks the rules of the setup studies on small hand-made price series and their scans on long
 * generated ones. The table in SetupCases pairs a series that must give a result with close
 * variants that must not, and one test runs every row through Evaluate. Further tests work through
 * single studies by hand. The last group compares Scan, which walks a range of bars and collects
 * hits, with Evaluate, which judges one bar, since both must find the same bars. Bars count from
 * 1, while the vectors that hold them count from 0.
 */
#include <gtest/gtest.h>

#include <functional>

#include "analysis/studies/setupstudies.h"
#include "analysis/studies/studyaux.h"
#include "analysis/studies/trendstudies.h"
#include "core/data/pricearray.h"
#include "studyfixtures.h"

namespace {

using THitList = std::vector<std::pair<int32_t, int>>;

// Results carry their references as text, so expected prices go through the chart's own formatting
// before they are compared.
QString Price(const TChart& chart, float p) { return chart.FormatPrice(false, false, p); }

// Closes 1..10 swing by 8 %, then rise by 1 % a bar; high and low one either side.
std::vector<TOHLC> VolatileThenQuiet(int count)
{
  std::vector<TOHLC> bars;
  float c = 100;
  for (int i = 0; i < count; ++i) {
    // The loop counts from 0: bar 10 still closes at 108, and bar 11 is the first to rise, to
    // 109.08.
    c = i < 10 ? (i % 2 == 0 ? 100.0f : 108.0f) : c * 1.01f;
    bars.push_back({c, c + 1, c - 1, c});
  }
  return bars;
}

// One row of the table. The bar number counts from 1, and a null check means that only firing or
// not firing matters.
struct TSetupCase {
  const char* what;
  std::function<std::unique_ptr<TStudy>()> make;
  std::vector<TOHLC> bars;
  int32_t bar;
  bool fires;
  std::function<void(const TChart&, const TStudy&, const TStudyResult&)> check;
};

template <typename T, typename F>
std::function<std::unique_ptr<TStudy>()> Make(F setup)
{
  // The set-up function is captured by copy because the returned maker is called long after this
  // call has ended. Each call builds a new study, so no state passes from one row to another.
  return [setup] {
    auto s = std::make_unique<T>(nullptr);
    setup(*s);
    return std::unique_ptr<TStudy>(std::move(s));
  };
}

std::vector<TOHLC> With(std::vector<TOHLC> bars, std::initializer_list<std::pair<int, TOHLC>> changes)
{
  // The vector is a copy, so the caller's series stays unchanged. Bar numbers start at 1 and must
  // lie within the series.
  for (const auto& [n, b] : changes)
    bars[size_t(n - 1)] = b;
  return bars;
}

std::vector<TSetupCase> SetupCases()
{
  // The study needs as many bars before the judged one as its length: with length 10 bar 10 can't
  // fire, and bar 11 can.
  const auto wrr = Make<TWRRStudy>([](TWRRStudy& s) { s.Length = 10, s.Pct = 25; });
  // Closes at 11, about 94 % of the way up its range from 8 to 11.2. The near miss below has the
  // same range but closes at 10, only 62.5 % up.
  const TOHLC wide{9, 11.2f, 8, 11};
  const auto gi = Make<TGIStudy>([](TGIStudy& s) { s.Length = 10, s.Pct = 50; });
  // Its low of 8 must be a new one. The second GI row gives bar 2, nine bars back, the same low
  // and expects no result, so an equal low is enough to spoil it.
  const TOHLC gap{8.5f, 10, 8, 9.5f};
  // With MinBars 3 the earlier low may be three bars back, as from bar 22 to 19, but not two, as
  // from 22 to 20.
  const auto soup = Make<TSOUPStudy>([](TSOUPStudy& s) { s.Length = 20, s.MinBars = 3; });
  // Undercuts the earlier low of 8.5 by reaching 8.4 and closes exactly on it, which still counts.
  const TOHLC soupBar{9, 9.5f, 8.4f, 8.5f};
  // The range is compared with the bars just before it, and a tie passes. Bar 5 spans 4: a bar 4
  // that also spans 4 lets it fire, one that spans 4.5 does not.
  const auto eb = Make<TEBStudy>([](TEBStudy& s) { s.Length = 5, s.Range = 3; });
  const auto gp4 = Make<TGPStudy>([](TGPStudy& s) { s.Trend = 0, s.Length = 4; });
  // The same pullback fails at this length, because a trend is then required too and the bars
  // before it are flat.
  const auto gp10 = Make<TGPStudy>([](TGPStudy& s) { s.Trend = 0, s.Length = 10; });
  std::vector<TOHLC> pullback = FlatBars(30);
  // Bars 27 to 30 step down by 0.5 in both high and low. The last rows replace bar 29: with the
  // high and low of bar 28 repeated it is the one exception allowed, but with a high of 11.6
  // against 11.5 it breaks the pullback.
  pullback[26] = {10, 12, 9, 10};
  pullback[27] = {10, 11.5f, 8.5f, 10};
  pullback[28] = {10, 11, 8, 10};
  pullback[29] = {10, 10.5f, 7.5f, 10};
  // For a bar from 8 to 12 a fifth of the range is 0.8, so a close counts as low up to 8.8. A
  // close at 8 passes, one at 9 does not.
  const auto ir = Make<TIR8020Study>([](TIR8020Study& s) { s.Length = 1; });
  const auto hvrIbnr = Make<THVRIBNRStudy>([](THVRIBNRStudy& s) {
    s.Length = 4, s.Short = 3, s.Long = 10, s.Pct = 50;
  });
  std::vector<TOHLC> quiet = VolatileThenQuiet(14);
  // Bar 13 is widened to span 4, so that bar 14, which closes about 1.1 higher, can fit inside it.
  quiet[12].h = quiet[12].c + 2, quiet[12].l = quiet[12].c - 2;
  // Copied after bar 13 is widened and before bar 14 is changed, so both series share everything
  // but their last bar.
  std::vector<TOHLC> narrow = quiet;
  quiet[13].h = quiet[13].c + 0.3f, quiet[13].l = quiet[13].c - 0.3f;
  // Bar 14 spans only 1 here but reaches 0.5 above the high of bar 13, so it is narrow without
  // being an inside bar.
  narrow[13].l = narrow[12].h - 0.5f, narrow[13].h = narrow[12].h + 0.5f;

  return {
      {"WRR on bar 10 of length 10", wrr, With(FlatBars(10), {{10, wide}}), 10, false, nullptr},
      {"WRR on bar 11", wrr, With(FlatBars(11), {{11, wide}}), 11, true,
       [](const TChart& c, const TStudy& s, const TStudyResult& r) {
         // A new low with a high close is a buy set-up: the bar's high is the buy reference, and a
         // single space stands for the side that has none.
         EXPECT_EQ(r.StudyName, QStringLiteral("WRR-NL"));
         EXPECT_EQ(r.BuyReference, Price(c, 11.2f));
         EXPECT_EQ(r.SellReference, QStringLiteral(" "));
         EXPECT_TRUE(s.BuySignal());
       }},
      {"WRR closing low in its range", wrr, With(FlatBars(11), {{11, {9, 11.2f, 8, 10}}}), 11, false,
       nullptr},
      {"WRR new high closing low", wrr, With(FlatBars(11), {{11, {11, 12, 8.8f, 9}}}), 11, true,
       [](const TChart&, const TStudy& s, const TStudyResult& r) {
         EXPECT_EQ(r.StudyName, QStringLiteral("WRR-NH"));
         EXPECT_TRUE(s.SellSignal());
       }},
      {"GI gap below closing high", gi, With(FlatBars(11), {{11, gap}}), 11, true,
       [](const TChart&, const TStudy&, const TStudyResult& r) { EXPECT_EQ(r.Kind, 2); }},
      {"GI equal low nine bars back", gi, With(FlatBars(11), {{2, {10, 11, 8, 10}}, {11, gap}}), 11,
       false, nullptr},
      {"SOUP earlier low three bars back", soup,
       With(FlatBars(22), {{19, {10, 11, 8.5f, 10}}, {22, soupBar}}), 22, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         EXPECT_EQ(r.Kind, 1);
         ASSERT_NE(r.Hit, nullptr);
         // The result also points to the earlier low it is based on, and that low, not the new
         // one, is the buy reference.
         EXPECT_EQ(r.Hit->Bar, 19);
         EXPECT_EQ(r.Hit->Kind, 3);
         EXPECT_EQ(r.BuyReference, Price(c, 8.5f));
         EXPECT_TRUE(r.CloseText.isEmpty());
       }},
      {"SOUP earlier low two bars back", soup,
       With(FlatBars(22), {{20, {10, 11, 8.5f, 10}}, {22, soupBar}}), 22, false, nullptr},
      {"SOUP new high closing at an earlier high", soup,
       With(FlatBars(22), {{18, {10, 11.5f, 9, 10}}, {22, {11, 11.6f, 10.5f, 11.5f}}}), 22, true,
       [](const TChart&, const TStudy&, const TStudyResult& r) {
         EXPECT_EQ(r.Kind, 2);
         ASSERT_NE(r.Hit, nullptr);
         // The mirrored case: 11.6 passes the high of 11.5 from four bars back, and the close lies
         // exactly on it.
         EXPECT_EQ(r.Hit->Bar, 18);
         EXPECT_EQ(r.Hit->Kind, 4);
       }},
      {"NR 7", Make<TNRStudy>([](TNRStudy& s) { s.Length = 7; }),
       With(FlatBars(8), {{8, {10, 10.5f, 9.5f, 10}}}), 8, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // The range of bar 8 must be strictly the smallest. In the next row bar 3, five bars
         // back, has the same range of 1 and the study stays silent.
         EXPECT_EQ(r.StudyName, QStringLiteral("NR 7"));
         EXPECT_EQ(r.BuyReference, Price(c, 10.5f));
         EXPECT_EQ(r.SellReference, Price(c, 9.5f));
       }},
      {"NR 7 with an equal range", Make<TNRStudy>([](TNRStudy& s) { s.Length = 7; }),
       With(FlatBars(8), {{3, {10, 10.5f, 9.5f, 10}}, {8, {10, 10.5f, 9.5f, 10}}}), 8, false,
       nullptr},
      {"HVR/IBNR inside bar", hvrIbnr, quiet, 14, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // After an inside bar the references come from the bar around it, number 13. In the next
         // row bar 14 is narrow but not inside, and its own high and low are used.
         EXPECT_EQ(r.BuyReference, Price(c, c.High(13)));
         EXPECT_EQ(r.SellReference, Price(c, c.Low(13)));
       }},
      {"HVR/IBNR narrow bar that is not inside", hvrIbnr, narrow, 14, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         EXPECT_EQ(r.BuyReference, Price(c, c.High(14)));
         EXPECT_EQ(r.SellReference, Price(c, c.Low(14)));
       }},
      {"HVR/IBNR while still volatile", hvrIbnr, VolatileThenQuiet(11), 11, false, nullptr},
      {"EB range equal to the widest before it", eb,
       With(FlatBars(5), {{4, {10, 11.5f, 7.5f, 10}}, {5, {10, 12, 8, 10}}}), 5, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // Only the high is new here: the low of 8 stays above the 7.5 of bar 4, so there is no
         // sell reference.
         EXPECT_EQ(r.Kind, 2);
         EXPECT_EQ(r.BuyReference, Price(c, 12));
         EXPECT_EQ(r.SellReference, QStringLiteral(" "));
       }},
      {"EB with a wider bar in the range window", eb,
       With(FlatBars(5), {{4, {10, 11.5f, 7, 10}}, {5, {10, 12, 8, 10}}}), 5, false, nullptr},
      {"EB both directions", eb, With(FlatBars(5), {{5, {10, 12, 8, 10}}}), 5, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // High and low are both new, so both references are filled, while the kind remains 2 as
         // for a new high alone.
         EXPECT_EQ(r.Kind, 2);
         EXPECT_EQ(r.SellReference, Price(c, 8));
       }},
      {"SLING both references", Make<TSlingStudy>([](TSlingStudy& s) { s.Length = 3; }),
       {{10, 11, 9, 10}, {10, 11, 9, 10}, {10, 12, 8, 10}, {10, 13, 7, 10}}, 4, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // The references are the extremes before the judged bar, 12 and 8 from bar 3, and not its
         // own 13 and 7.
         EXPECT_EQ(r.Kind, 2);
         EXPECT_EQ(r.BuyReference, Price(c, 12));
         EXPECT_EQ(r.SellReference, Price(c, 8));
       }},
      {"80/20s length 1 open at the high, close at the low", ir, {{12, 12, 8, 8}}, 1, true,
       [](const TChart& c, const TStudy& s, const TStudyResult& r) {
         EXPECT_TRUE(s.BuySignal());
         EXPECT_EQ(r.BuyReference, Price(c, 8));
         EXPECT_TRUE(r.CloseText.isEmpty());
       }},
      {"80/20s closing above the bottom fifth", ir, {{12, 12, 8, 9}}, 1, false, nullptr},
      {"80/20s length 3 on a narrower bar", Make<TIR8020Study>([](TIR8020Study& s) { s.Length = 3; }),
       {{10, 13, 7, 10}, {10, 13, 7, 10}, {12, 12, 8, 8}}, 3, false, nullptr},
      {"GP length 4: the pullback alone", gp4, pullback, 30, true,
       [](const TChart& c, const TStudy&, const TStudyResult& r) {
         // The entry lies at the high of the last pullback bar, number 30.
         EXPECT_EQ(r.BuyReference, Price(c, 10.5f));
       }},
      {"GP length 10 without a trend", gp10, pullback, 30, false, nullptr},
      {"GP before bar 4", gp4, pullback, 3, false, nullptr},
      {"GP one exception bar", gp4,
       With(pullback, {{29, {10, 11.5f, 8.5f, 10}}}), 30, true, nullptr},
      {"GP an exception bar with a higher high", gp4,
       With(pullback, {{29, {10, 11.6f, 8.6f, 10}}}), 30, false, nullptr},
  };
}

TEST(SetupStudyTest, RulesFireOnTheirFixturesAndMissTheNearOnes)
{
  for (const TSetupCase& c : SetupCases()) {
    SCOPED_TRACE(c.what);
    TStudyChart chart(c.bars);
    auto study = c.make();
    auto result = study->Evaluate(&chart, c.bar);
    // Has to stop the test on a mismatch, since the check below works on the result.
    ASSERT_EQ(result != nullptr, c.fires);
    if (result && c.check)
      c.check(chart, *study, *result);
  }
}

TEST(SetupStudyTest, BoomMarksEachBarThatFollowsAnInsideBarWithAnother)
{
  TBOOMERSStudy boom(nullptr);
  // With the trend rule off the hits carry kind 0, and five bars are enough for the test.
  boom.UseTrendRule = false;
  // Bar 2 lies inside bar 1; bars 3 and 4 inside the bars before them.
  TStudyChart chart({{10, 12, 8, 10}, {10, 11.5f, 8.5f, 10}, {10, 11, 9, 10},
                     {10, 10.5f, 9.5f, 10}, {10, 13, 7, 10}});
  THits hits;
  // A hit needs two inside bars in a row. Bar 2 is only the first of them, bars 3 and 4 complete a
  // pair, and bar 5 is wider than its neighbour.
  EXPECT_EQ(boom.Scan(&chart, 1, hits, 5), 2);
  EXPECT_EQ(HitList(hits), (THitList{{3, 0}, {4, 0}}));
  auto r = boom.Evaluate(&chart, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BuyReference, Price(chart, 11.5f));  // from the bar before
  EXPECT_EQ(boom.Evaluate(&chart, 2), nullptr);      // bar 1 is not inside
}

TEST(SetupStudyTest, DHLMarksTheEarlierOfTwoEqualHighs)
{
  TCHLStudy dhl;
  TStudyChart chart({{10, 11, 9, 10}, {10, 12, 9, 10}, {10, 11, 8, 10}, {10, 12, 9, 10}});
  THits hits;
  // Bars 2 and 4 share the high of 12 and the mark goes to bar 2. The low entry is listed first
  // although its bar, 3, comes later.
  EXPECT_EQ(dhl.Scan(&chart, 1, hits, 4), 2);
  EXPECT_EQ(HitList(hits), (THitList{{3, 1}, {2, 2}}));
  auto r = dhl.Evaluate(&chart, 4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BuyReference, Price(chart, 12));
  EXPECT_EQ(r->SellReference, Price(chart, 8));
  EXPECT_TRUE(r->CloseText.isEmpty());
}

TEST(SetupStudyTest, W52TakesTheYearBeforeTheBar)
{
  // Daily bars from 2023-02-01 to 2024-03-01; a spike on 2023-02-27.
  const TDateTime first = EncodeDate(2023, 2, 1);
  // Both end dates have a bar, hence the 1: 394 days apart makes 395 bars. The day difference from
  // the first date is then the index of a bar in the vector.
  const int count = int(EncodeDate(2024, 3, 1) - first) + 1;
  std::vector<TOHLC> bars = FlatBars(count);
  bars[size_t(EncodeDate(2023, 2, 27) - first)] = {10, 50, 9, 10};
  bars[size_t(EncodeDate(2023, 2, 28) - first)] = {10, 20, 2, 10};
  TStudyChart chart(bars, first);
  TW52Study w52;
  // The flag does not disable the Scan method itself; the default scan test below still calls it
  // for this study.
  EXPECT_FALSE(w52.Scannable());
  // 29 February has no counterpart in 2023, so the year starts on the 28th. The two spikes pin
  // that edge: one day earlier would give a reference of 50, one day later would lose the 20.
  const int32_t leap = chart.BarOfDate(EncodeDate(2024, 2, 29));
  auto r = w52.Evaluate(&chart, leap);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BuyReference, Price(chart, 20));  // 28 Feb 2023 on, not the 27th
  EXPECT_EQ(r->SellReference, Price(chart, 2));
  EXPECT_EQ(SameDayYearBefore(EncodeDate(2024, 2, 29)), EncodeDate(2023, 2, 28));

  // With less than a year of bars the study still answers, from the bars there are.
  TStudyChart shortChart(FlatBars(30));
  auto s = w52.Evaluate(&shortChart, 30);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->BuyReference, Price(shortChart, 11));
}

// Studies that keep the framework's Scan: the scan gives Evaluate's hits.
TEST(SetupStudyTest, DefaultScansEqualEvaluateBarByBar)
{
  // Long enough for each study in the list to find at least one bar, which the check for an empty
  // scan relies on.
  TStudyChart chart(WalkBars(5000));
  struct {
    const char* name;
    std::function<std::unique_ptr<TStudy>()> make;
  } studies[] = {
      {"WRR", [] { return std::make_unique<TWRRStudy>(nullptr); }},
      {"EB", [] { return std::make_unique<TEBStudy>(nullptr); }},
      {"EP", [] { return std::make_unique<TEPStudy>(nullptr); }},
      {"GI", [] { return std::make_unique<TGIStudy>(nullptr); }},
      {"HVR", [] { return std::make_unique<THVRStudy>(nullptr); }},
      {"HVR/IBNR", [] { return std::make_unique<THVRIBNRStudy>(nullptr); }},
      {"HVR/WR", [] { return std::make_unique<THVRWRStudy>(nullptr); }},
      {"IB/NR", [] { return std::make_unique<TIBNRStudy>(nullptr); }},
      {"LIZ", [] { return std::make_unique<TLIZStudy>(nullptr); }},
      {"NR", [] { return std::make_unique<TNRStudy>(nullptr); }},
      {"180s", [] { return std::make_unique<T180sStudy>(nullptr); }},
      {"SLING", [] { return std::make_unique<TSlingStudy>(nullptr); }},
      {"SOUP", [] { return std::make_unique<TSOUPStudy>(nullptr); }},
      {"IBNR/TC", [] { return std::make_unique<TIBNRTCStudy>(nullptr); }},
      {"80/20s", [] { return std::make_unique<TIR8020Study>(nullptr); }},
      {"W52", [] { return std::make_unique<TW52Study>(); }},
  };
  for (const auto& s : studies) {
    SCOPED_TRACE(s.name);
    auto study = s.make();
    THits hits;
    study->Scan(&chart, 1, hits, chart.BarCount());
    const THitList scanned = HitList(hits);
    EXPECT_FALSE(scanned.empty());
    // A second object is used so that nothing the scan left behind can help Evaluate.
    auto fresh = s.make();
    EXPECT_EQ(scanned, EvaluateHits(*fresh, chart));
  }
}

// The own scans agree with Evaluate from the bar where both read valid series.
TEST(SetupStudyTest, OwnScansAgreeWithEvaluateOnceTheirSeriesAreValid)
{
  TStudyChart chart(WalkBars(5000, 11));
  // Evaluate returns no trend code, so the kind is rebuilt from its result: 2 when there is a buy
  // signal or a buy reference, otherwise 1.
  const auto kindOf = [](const TStudy& s, const TStudyResult& r) {
    if (s.BuySignal() || r.BuyReference != QStringLiteral(" "))
      return 2;
    return 1;
  };
  struct {
    const char* name;
    std::function<std::unique_ptr<TStudy>()> make;
    // First bar to compare, 2 * 14 + 2 = 30 for BOOM. Earlier scan hits are left out, because the
    // two ways may differ while their series are still filling.
    int32_t from;
    bool mapped;  // kinds from the trend code, else 0
  } studies[] = {
      {"BOOM", [] { return std::make_unique<TBOOMERSStudy>(nullptr); }, 2 * 14 + 2, true},
      {"OSD/TC", [] { return std::make_unique<TOSDTCStudy>(nullptr); }, 21 + 3, true},
      {"HVR/TBO", [] { return std::make_unique<THVRTBOStudy>(nullptr); }, 2 * 14 + 2, true},
      {"GP", [] { return std::make_unique<TGPStudy>(nullptr); }, 2 * 14 + 1 + 5, false},
      {"GP trend filter",
       [] {
         auto s = std::make_unique<TGPStudy>(nullptr);
         // This variant takes its trend from the filter of length 21 instead, so its comparison
         // starts at 22 + 5 = 27 and not at 34.
         s->Trend = 1, s->Length = 21, s->Min = 2, s->Scaler = 0.2f;
         return s;
       },
       22 + 5, false},
      {"GP/StochRSI", [] { return std::make_unique<TGPStoRSIStudy>(nullptr); }, 2 * 14 + 1 + 5,
       false},
  };
  for (const auto& s : studies) {
    SCOPED_TRACE(s.name);
    auto study = s.make();
    THits hits;
    study->Scan(&chart, 1, hits, chart.BarCount());
    THitList scanned;
    for (const auto& h : HitList(hits))
      if (h.first >= s.from)
        scanned.push_back(h);
    EXPECT_FALSE(scanned.empty());
    THitList evaluated;
    auto fresh = s.make();
    for (int32_t n = s.from; n <= chart.BarCount(); ++n)
      if (auto r = fresh->Evaluate(&chart, n))
        evaluated.emplace_back(n, s.mapped ? kindOf(*fresh, *r) : 0);
    EXPECT_EQ(scanned, evaluated);
  }
}

// A steady rise with pullbacks in the lows at bars 40-43 and 70-73 and
// outside bars at 55 and 90.
std::vector<TOHLC> RisingWithPullbacks()
{
  std::vector<TOHLC> bars;
  for (int i = 1; i <= 100; ++i) {
    const float c = 100 + float(i);
    // Bar i runs from 99 + i to 101 + i, so without the changes below each bar has a higher high
    // and a higher low than the one before.
    bars.push_back({c - 0.5f, c + 1, c - 1, c});
  }
  for (int start : {40, 70})
    for (int k = 1; k <= 3; ++k) {
      // Each low is measured from the start bar. From bar 40 with its low of 139, bars 41 to 43
      // get 138.5, 138 and 137.5, while their highs stay at 141.
      bars[size_t(start + k - 1)].l = bars[size_t(start - 1)].l - 0.5f * float(k);
      bars[size_t(start + k - 1)].h = bars[size_t(start - 1)].h;  // not outside bars
    }
  for (int at : {55, 90}) {
    // Bar 55 gets a high of 156 against 155 and a low of 152 against 153, so it reaches past bar
    // 54 on both sides.
    bars[size_t(at - 1)].h = bars[size_t(at - 2)].h + 1;
    bars[size_t(at - 1)].l = bars[size_t(at - 2)].l - 1;
  }
  return bars;
}

TEST(SetupStudyTest, TrendFilterScansMarkTheWorkedBars)
{
  TStudyChart chart(RisingWithPullbacks());
  TGPStudy gp(nullptr);
  gp.Trend = 1, gp.Length = 10, gp.Min = 2, gp.Scaler = 0.2f;
  THits hits;
  gp.Scan(&chart, 1, hits, 100);
  // The marks fall on the last bar of each pullback, where the third lower low is complete.
  EXPECT_EQ(HitList(hits), (THitList{{43, 0}, {73, 0}}));

  TOSDTCStudy osd(nullptr);
  osd.Length = 10, osd.Min = 2, osd.Scaler = 0.2f;
  // The hit list is reused without being emptied by the test; the expected list holds only the new
  // hits, so Scan has to start it afresh.
  osd.Scan(&chart, 1, hits, 100);
  EXPECT_EQ(HitList(hits), (THitList{{55, 2}, {90, 2}}));

  gp.Trend = 2;  // no such trend method: no hits
  EXPECT_EQ(gp.Scan(&chart, 1, hits, 100), 0);
}

TEST(SetupStudyTest, StochRSIWithoutSecondAverageLengthUsesTheFirstAverage)
{
  TStudyChart chart(WalkBars(3000, 5));
  TGPStoRSIStudy study(nullptr);
  study.Choice = 2;
  // An average over one value is that value, so length 1 makes the second average equal to the
  // first. That gives the reference for length 0, which has to skip the second average.
  study.MA2Length = 1;
  THits one;
  study.Scan(&chart, 1, one, chart.BarCount());
  ASSERT_GT(one.Count(), 0);
  study.MA2Length = 0;
  THits zero;
  study.Scan(&chart, 1, zero, chart.BarCount());
  EXPECT_EQ(HitList(zero), HitList(one));
  // The single-bar path must cope with length 0 as well, so it is tried on the first bar the scan
  // found.
  EXPECT_NE(study.Evaluate(&chart, zero.Item(0).Bar), nullptr);
}

}  // namespace
