/*
 * Checks the price and time zones that past swings project from a chosen pivot. The fixture opens
 * a chart whose bars and pivots are made by hand, and builds reports for a price strip and a time
 * pane. A report collects earlier swings as samples in sorted lists; each list cuts a percentage
 * off both ends, and the remaining lowest, highest and middle samples form the zone. The first
 * tests drive the lists directly, the later ones check whole reports, their painting and the XML
 * round trip. Durations depend on the day axis of the chart state, so a test that changes the axis
 * does so before building its samples or reports.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <sstream>

#include "analysis/analysisregistry.h"
#include "chart/box/chartbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "chart/view/qvstate.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "support/chartboxfixture.h"
#include "support/commalocale.h"
#include "timing/stats/swstats.h"
#include "timing/zones/przreport.h"
#include "timing/zones/rzstats.h"
#include "timing/zones/trzreport.h"
#include "timing/zonesfixture.h"

namespace {

// Works on sixty weekday bars from Monday 2024-01-01 and twelve alternating pivots, starting with
// a low, so odd pivot numbers are lows and even ones highs.
class RhythmZonesTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    Open(ZoneBars(), 600, 300);
    // Pivots come from a fixed table instead of being detected, which lets the expected zones be
    // worked out by hand.
    box_->SetSwingsManager(std::make_unique<TZoneSwings>(box_.get(), &box_->State()));
    // Durations count bars unless a test switches to calendar days.
    box_->State().SetDayAxis(qsBarsAxis);
    strip_ = std::make_unique<TQvPriceStudyBox>();
    // As high as the chart, so a price has the same pixel row in the strip as in the view.
    strip_->resize(20, 300);
    pane_ = std::make_unique<TQvTimeStudyBox>();
    pane_->resize(600, 80);
  }

  TSwingsManager& Manager() { return *box_->SwingsManager(); }
  TDateTime BarDate(int32_t n) { return box_->Chart()->Bar(n).Date; }

  // Puts the arguments tests vary first; the report's constructor takes them in another order. For
  // alt, 2 projects by range and 3 by percent; for ret, 0 is range and 1 percent.
  std::unique_ptr<TPRZReport> Price(int32_t pivot, int32_t discard = 10, int32_t set = kZoneSetAll, int32_t alt = 2,
                                    int32_t ret = 0)
  {
    return std::make_unique<TPRZReport>(&View(), set, alt, ret, discard, pivot, 1, strip_.get());
  }

  std::unique_ptr<TTRZReport> Time(int32_t pivot, int32_t discard = 10, int32_t set = kZoneSetAll)
  {
    return std::make_unique<TTRZReport>(&View(), pane_.get(), 1, pivot, discard, set);
  }

  // A price sample of the given projections, dated by day.
  std::unique_ptr<TPRZSwingStat> PriceStat(float range, float percent, TDateTime start)
  {
    // The pivot info is a mere placeholder: both ends use pivot 3, and the values that decide the
    // order are set by hand. Set them before adding the sample, as the list sorts on Add.
    const TPivotInfo info(3, 1, Manager());
    auto s = std::make_unique<TPRZSwingStat>(&View(), info, info);
    s->RangeProjection = range;
    s->PercentProjection = percent;
    s->StartDate = start;
    s->EndDate = start + 1;
    return s;
  }

  // The duration is not stored here; Value works it out from the two dates and the current day
  // axis.
  std::unique_ptr<TTRZSwingStat> TimeStat(TDateTime start, TDateTime end)
  {
    const TPivotInfo info(3, 1, Manager());
    auto s = std::make_unique<TTRZSwingStat>(&View(), info, info);
    s->StartDate = start;
    s->EndDate = end;
    return s;
  }

  // Reads the list in its present order. The items must be price samples, because the cast is to
  // that type.
  static std::vector<float> Ranges(const TRZStatList& list)
  {
    std::vector<float> v;
    for (int32_t i = 0; i < list.Count(); ++i)
      v.push_back(list.ItemAs<TPRZSwingStat>(i)->RangeProjection);
    return v;
  }

  // Saves into a scratch parent and prints just the study's own element, unformatted, so two saves
  // can be compared as text.
  static std::string Saved(const TQvAnalysis& a)
  {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("timeStudies");
    a.SaveToXML(root);
    std::ostringstream out;
    root.first_child().print(out, "", pugi::format_raw);
    return out.str();
  }

  std::unique_ptr<TQvPriceStudyBox> strip_;
  std::unique_ptr<TQvTimeStudyBox> pane_;
};

// ---- the trimmed list

TEST_F(RhythmZonesTest, BoundsByCountAndDiscard)
{
  // The cut is count * discard / 100, rounded down, taken from each end; the median is at (count -
  // 1) / 2. For 7 items at 15% the cut is 1.05, so 1: lower 1, upper 5, median 3.
  struct Case {
    int count, discard;
    int lower, upper, median;
    std::vector<int> trimmed;
  };
  // A large discard makes the bounds cross: 10 items at 50% give lower 5 and upper 4, and every
  // item is trimmed. A single item is kept even at 90%, since 0.9 rounds down to 0.
  const Case cases[] = {
      {10, 10, 1, 8, 4, {0, 9}},
      {1, 10, 0, 0, 0, {}},
      {1, 90, 0, 0, 0, {}},
      {10, 50, 5, 4, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {7, 15, 1, 5, 3, {0, 6}},
      {5, 0, 0, 4, 2, {}},
      {4, 99, 3, 0, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, " << c.discard << "%");
    TRZStatList list(&View(), c.discard);
    for (int i = 0; i < c.count; ++i)
      list.Add(PriceStat(100.0f + float(i), 0, 45292.0 + i));
    list.ComputeBounds();
    EXPECT_EQ(list.IndexOf(list.Lower()), c.lower);
    EXPECT_EQ(list.IndexOf(list.Upper()), c.upper);
    EXPECT_EQ(list.IndexOf(list.Median()), c.median);
    EXPECT_EQ(list.IndexOf(list.Minimum()), 0);
    EXPECT_EQ(list.IndexOf(list.Maximum()), c.count - 1);
    std::vector<int> trimmed;
    for (int i = 0; i < c.count; ++i)
      if (list.Item(i)->Trimmed)
        trimmed.push_back(i);
    EXPECT_EQ(trimmed, c.trimmed);
    // Takes off the lower cut alone: 10 items at 10% give 9.
    EXPECT_EQ(list.BoundCount(), c.count - c.lower);
  }

  // Without samples the bounds are null, so callers must test HasBounds before using them.
  TRZStatList empty(&View(), 10);
  empty.ComputeBounds();
  EXPECT_EQ(empty.Lower(), nullptr);
  EXPECT_EQ(empty.Median(), nullptr);
  EXPECT_EQ(empty.Maximum(), nullptr);
  EXPECT_FALSE(empty.HasBounds());
  EXPECT_EQ(empty.BoundCount(), 0);
}

// Bounds and trimmed marks belong to the samples: a re-order moves them, and
// the counts stay those of the last ComputeBounds.
TEST_F(RhythmZonesTest, BoundsFollowTheirSamplesThroughReorders)
{
  TRZStatList list(&View(), 20);
  const float ranges[] = {104, 100, 109, 101, 108, 102, 107, 103, 106, 105};
  // Three different orders in one set: ranges are mixed, percents fall as ranges rise, and dates
  // fall in order of adding. No two sorts can agree by chance.
  for (int i = 0; i < 10; ++i)
    list.Add(PriceStat(ranges[i], 200.0f - ranges[i], 45300.0 - i));
  list.ComputeBounds();
  TRZSwingStat* lower = list.Lower();
  TRZSwingStat* upper = list.Upper();
  TRZSwingStat* median = list.Median();
  // The cut is 2 of 10, so the bounds sit at indexes 2 and 7 of 100 to 109. The pointers are kept
  // to compare the samples themselves after the re-orders.
  EXPECT_EQ(static_cast<TPRZSwingStat*>(lower)->RangeProjection, 102);
  EXPECT_EQ(static_cast<TPRZSwingStat*>(upper)->RangeProjection, 107);
  const int32_t count = list.BoundCount();
  EXPECT_EQ(count, 8);

  for (auto reorder : {&TRZStatList::SortByStartDate, &TRZStatList::SortByPercentProjection}) {
    (list.*reorder)();
    EXPECT_EQ(list.Lower(), lower);
    EXPECT_EQ(list.Upper(), upper);
    EXPECT_EQ(list.Median(), median);
    EXPECT_EQ(list.BoundCount(), count);
    for (int32_t i = 0; i < list.Count(); ++i) {
      const float r = list.ItemAs<TPRZSwingStat>(i)->RangeProjection;
      // The marks stay on 100, 101, 108 and 109 wherever these have moved, so Trimmed can't be
      // derived from an index after a re-order.
      EXPECT_EQ(list.Item(i)->Trimmed, r < 102 || r > 107) << r;
    }
  }
  // Start dates fall as the ranges were added: the date order is the reverse.
  list.SortByStartDate();
  for (int32_t i = 1; i < list.Count(); ++i)
    EXPECT_LT(list.Item(i - 1)->StartDate, list.Item(i)->StartDate);
  list.SortByPercentProjection();
  // Percent is 200 minus range, so rising percents show the ranges falling.
  EXPECT_EQ(Ranges(list), (std::vector<float>{109, 108, 107, 106, 105, 104, 103, 102, 101, 100}));
}

// Samples go by the number behind them: a price format whose texts do not sort
// (32nds, negative prices) and durations of six digits.
TEST_F(RhythmZonesTest, SamplesOrderByValueThenStartDate)
{
  box_->Chart()->Bars()->SetIntervalAndFormat('D', -5);
  TRZStatList prices(&View(), 10);
  for (float v : {101.25f, 99.5f, -3.5f, 100.0f, -12.25f})
    prices.Add(PriceStat(v, 0, 45292.0));
  // No sort call is needed: Add itself puts a sample in its place.
  EXPECT_EQ(Ranges(prices), (std::vector<float>{-12.25f, -3.5f, 99.5f, 100.0f, 101.25f}));
  const QString high = prices.ItemAs<TPRZSwingStat>(4)->RangeProjectionText();
  const QString low = prices.ItemAs<TPRZSwingStat>(2)->RangeProjectionText();
  // Confirms the premise of the test: as text, a price starting with 1 comes before one starting
  // with 9, although it is higher.
  EXPECT_LT(high, low) << "the texts alone would put 101.25 first";

  box_->State().SetDayAxis(qsCalendarDays);
  TRZStatList durations(&View(), 10);
  // Durations of 100000, 99999, 12 and 12 days, added from longest to shortest. The two equal ones
  // are ordered by start date, 20 before 30.
  durations.Add(TimeStat(100.0, 100.0 + 100000));
  durations.Add(TimeStat(50.0, 50.0 + 99999));
  durations.Add(TimeStat(30.0, 30.0 + 12));
  durations.Add(TimeStat(20.0, 20.0 + 12));
  ASSERT_EQ(durations.Count(), 4);
  EXPECT_EQ(durations.Item(0)->StartDate, 20.0);
  EXPECT_EQ(durations.Item(1)->StartDate, 30.0);
  EXPECT_EQ(durations.Item(2)->Value(), 99999);
  EXPECT_EQ(durations.Item(3)->Value(), 100000);
  // The key pads the duration to five digits, so one of six digits overflows the width: as text,
  // 100000 would come before 99999. The order must therefore use the number.
  EXPECT_EQ(durations.Item(0)->SortKey(), QStringLiteral("00012") + durations.Item(0)->StartDateKey());
  EXPECT_EQ(durations.Item(3)->SortKey().left(6), QStringLiteral("100000"));
  durations.SortByStartDate();
  durations.SortByValue();
  EXPECT_EQ(durations.Item(0)->StartDate, 20.0);
  EXPECT_EQ(durations.Item(3)->Value(), 100000);
}

// A Friday to the next Monday: 3 calendar days, 1 bar.
TEST_F(RhythmZonesTest, DurationsCountCalendarDaysOrBars)
{
  const TDateTime friday = BarDate(5), monday = BarDate(6);
  ASSERT_EQ(monday - friday, 3.0);
  // Only 2.5 days pass between these times, yet the result is 3: the dates count, not the hours.
  auto s = TimeStat(friday + 0.75, monday + 0.25);
  box_->State().SetDayAxis(qsCalendarDays);
  EXPECT_EQ(s->Value(), 3);
  // The same sample now answers differently, as the axis is looked up on each call.
  box_->State().SetDayAxis(qsBarsAxis);
  EXPECT_EQ(s->Value(), 1);
}

// ---- price zones

TEST_F(RhythmZonesTest, PriceZonesFromALow)
{
  // Pivot 11 is the low 115 at bar 43, reached from the high 135 at bar 40.
  auto r = Price(11);
  EXPECT_EQ(r->PivotKind, QChar('L'));
  EXPECT_EQ(r->PivotDate, BarDate(43));
  EXPECT_EQ(r->GetPropertiesCaption(), QStringLiteral("PRZ Properties..."));
  EXPECT_EQ(r->GetDetailsCaption(), QStringLiteral("Details..."));
  // Retracements of the lows 3, 5, 7, 9 scaled to the last swing (20 points);
  // alternates the size of the up swings 2, 4, 6, 8, 10.
  const std::vector<float> ret = Ranges(r->RetracementStats());
  ASSERT_EQ(ret.size(), 4u);
  // At low 5 the fall was 130 to 112 (18) and the rise after it 112 to 125 (13), so 13/18 of the
  // last 20 points are added to 115, giving 129.44. The fourth value comes from low 3, where 22
  // points followed a fall of 12.
  EXPECT_NEAR(ret[0], 115 + 13.0 / 18 * 20, 1e-3);
  EXPECT_NEAR(ret[1], 138, 1e-3);
  EXPECT_NEAR(ret[2], 115 + 25.0 / 18 * 20, 1e-3);
  EXPECT_NEAR(ret[3], 115 + 22.0 / 12 * 20, 1e-3);
  // The rises of 13, 20, 22, 23 and 25 points, each added to 115.
  EXPECT_EQ(Ranges(r->AlternateStats()), (std::vector<float>{128, 135, 137, 138, 140}));
  for (const TRZStatList* list : {&r->RetracementStats(), &r->AlternateStats()})
    for (int32_t i = 0; i < list->Count(); ++i) {
      // Samples must lie before the pivot, and from a low both projections must point up.
      EXPECT_LT(list->Item(i)->SampleIndex, 11);
      EXPECT_GT(list->ItemAs<TPRZSwingStat>(i)->RangeProjection, 115);
      EXPECT_GT(list->ItemAs<TPRZSwingStat>(i)->PercentProjection, 115);
    }
  // Sample 4 (the swing 108 to 130): from pivot 3 to pivot 4.
  const auto& alt = r->AlternateStats();
  EXPECT_EQ(alt.Item(2)->StartDate, BarDate(9));
  EXPECT_EQ(alt.Item(2)->EndDate, BarDate(11));

  EXPECT_EQ(r->RetracementCount(), 4);
  EXPECT_EQ(r->AlternateCount(), 5);
  // Zone names match in either case. An unknown name such as MID gives the text of price 0 instead
  // of an error. At 10%, four or five samples lose none, so UPR is the highest.
  EXPECT_EQ(r->RetracementZoneValue(QStringLiteral("Lwr")), r->RetracementZoneValue(QStringLiteral("LWR")));
  EXPECT_EQ(r->RetracementZoneValue(QStringLiteral("MED")), r->FormatPrice(138));
  EXPECT_EQ(r->AlternateZoneValue(QStringLiteral("upr")), r->FormatPrice(140));
  EXPECT_EQ(r->RetracementZoneValue(QStringLiteral("MID")), r->FormatPrice(0));
  EXPECT_EQ(r->PivotSetName(), QStringLiteral("All"));
  EXPECT_EQ(r->SwingFileName(), QStringLiteral("Zone primary"));
  EXPECT_EQ(r->RetracementKindText(), QStringLiteral("RetR"));
  EXPECT_EQ(r->AlternateKindText(), QStringLiteral("AltR"));
  EXPECT_EQ(r->RetracementProjectionText(), QStringLiteral("Range Projection"));
}

TEST_F(RhythmZonesTest, PriceZonesFromAHighGoDownForBothMethods)
{
  // The first pair projects by range, the second by percent. From a high, the targets must lie
  // below the pivot's 140 with either method.
  for (auto [alt, ret] : {std::pair{2, 0}, std::pair{3, 1}}) {
    auto r = Price(12, 10, kZoneSetAll, alt, ret);
    EXPECT_EQ(r->PivotKind, QChar('H'));
    for (const TRZStatList* list : {&r->RetracementStats(), &r->AlternateStats()}) {
      ASSERT_GT(list->Count(), 0);
      for (int32_t i = 0; i < list->Count(); ++i) {
        EXPECT_LT(list->ItemAs<TPRZSwingStat>(i)->RangeProjection, 140);
        EXPECT_LT(list->ItemAs<TPRZSwingStat>(i)->PercentProjection, 140);
      }
    }
    // Each list ascends by the value of its method.
    const TRZStatList& a = r->AlternateStats();
    for (int32_t i = 1; i < a.Count(); ++i) {
      const auto* p = a.ItemAs<TPRZSwingStat>(i - 1);
      const auto* q = a.ItemAs<TPRZSwingStat>(i);
      // The list sorts on the projection its method uses; equal neighbours are allowed.
      EXPECT_LE(alt == 3 ? p->PercentProjection : p->RangeProjection,
                alt == 3 ? q->PercentProjection : q->RangeProjection);
    }
    EXPECT_EQ(r->AlternateKindText(), alt == 3 ? QStringLiteral("Alt%") : QStringLiteral("AltR"));
    EXPECT_EQ(r->RetracementProjectionText(),
              ret == 1 ? QStringLiteral("%Change Projection") : QStringLiteral("Range Projection"));
  }
}

// Painting sets the overlap where the zones meet; zones apart keep it (0 for
// a new report); an empty retracement list paints nothing and has no properties.
TEST_F(RhythmZonesTest, PaintSetsTheOverlapOfZonesThatMeet)
{
  QImage image(20, 300, QImage::Format_RGB32);
  auto r = Price(11);
  {
    image.fill(Qt::white);
    QPainter p(&image);
    r->Paint(p);
  }
  EXPECT_TRUE(r->HasProperties());
  // The retracement zone is 129.44 to 151.67 and the alternate zone 128 to 140, so they share
  // 129.44 to 140: the higher of the lower ends and the lower of the upper ends.
  EXPECT_FLOAT_EQ(r->OverlapUpper, 140);
  EXPECT_NEAR(r->OverlapLower, 115 + 13.0 / 18 * 20, 1e-3);
  // 135 lies inside the overlap, so the middle of the strip must show the overlap's grey there.
  const int yMid = View().PriceToPixel(135);
  EXPECT_EQ(image.pixelColor(10, yMid), QColor(192, 192, 192));

  // From the third pivot only one retracement and one alternate: they lie apart.
  auto apart = std::make_unique<TPRZReport>(&View(), kZoneSetAll, 2, 0, 10, 5, 1, strip_.get());
  // This one retracement is 112 + 22/12 * 18 = 145. The largest earlier rise, 22 points, reaches
  // just 134, so the zones cannot meet and both overlap fields stay 0.
  ASSERT_EQ(apart->RetracementStats().Count(), 1);
  {
    QPainter p(&image);
    apart->Paint(p);
  }
  EXPECT_TRUE(apart->HasProperties());
  EXPECT_EQ(apart->OverlapUpper, 0);
  EXPECT_EQ(apart->OverlapLower, 0);

  // Pivot 2 is the first high, so there is no earlier one to take a retracement from.
  auto none = std::make_unique<TPRZReport>(&View(), kZoneSetAll, 2, 0, 10, 2, 1, strip_.get());
  EXPECT_EQ(none->RetracementStats().Count(), 0);
  {
    QPainter p(&image);
    none->Paint(p);
  }
  EXPECT_FALSE(none->HasProperties());
}

// ---- time zones

TEST_F(RhythmZonesTest, TimeZonesFromALow)
{
  auto r = Time(11);
  EXPECT_EQ(r->PivotBar, 43);
  EXPECT_EQ(r->PreviousPivotBar, 40);
  EXPECT_TRUE(r->GetPropertiesCaption().isEmpty());
  EXPECT_FALSE(r->PaintQuery());
  auto values = [](const TRZStatList* list) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < list->Count(); ++i)
      v.push_back(list->Item(i)->Value());
    return v;
  };
  // The up swings in bars, and the spans from a high across a low to a high.
  EXPECT_EQ(values(r->RetracementStats()), (std::vector<int32_t>{2, 3, 6, 6, 6}));
  EXPECT_EQ(values(r->AlternateStats()), (std::vector<int32_t>{7, 9, 9, 11}));
  // Equal durations in start-date order.
  const TRZStatList& ret = *r->RetracementStats();
  EXPECT_LT(ret.Item(2)->StartDate, ret.Item(3)->StartDate);
  EXPECT_LT(ret.Item(3)->StartDate, ret.Item(4)->StartDate);
  ASSERT_TRUE(r->ComputeZoneDates());
  // Retracements count from the pivot: 43 + 2 and 43 + 6. Alternates count from the previous
  // pivot: 40 + 7 and 40 + 11. The overlap runs from the later start, 47, to the earlier end, 49.
  EXPECT_EQ(r->RetraceMin, BarDate(45));
  EXPECT_EQ(r->RetraceMax, BarDate(49));
  EXPECT_EQ(r->RetraceMedian, BarDate(49));
  EXPECT_EQ(r->AlternateMin, BarDate(47));
  EXPECT_EQ(r->AlternateMax, BarDate(51));
  EXPECT_EQ(r->AlternateMedian, BarDate(49));
  EXPECT_EQ(r->OverlapStart, BarDate(47));
  EXPECT_EQ(r->OverlapEnd, BarDate(49));

  // In calendar days the weekends count, and the dates are the pivot's plus days.
  box_->State().SetDayAxis(qsCalendarDays);
  // A new report is built because the durations and their order depend on the axis. The rise from
  // bar 25 to 31, for instance, spans two weekends and counts 10 days instead of 6.
  auto c = Time(11);
  EXPECT_EQ(values(c->RetracementStats()), (std::vector<int32_t>{3, 4, 8, 8, 10}));
  ASSERT_TRUE(c->ComputeZoneDates());
  EXPECT_EQ(c->RetraceMin, BarDate(43) + 3);
  EXPECT_EQ(c->RetraceMax, BarDate(43) + 10);
}

// The bull set may give fewer alternate than retracement samples: a span needs
// the next pivot in the set too.
TEST_F(RhythmZonesTest, TimeZonesOfTheBullSegments)
{
  auto all = Time(11);
  auto bull = Time(11, 10, kZoneSetBull);
  ASSERT_NE(bull->PivotInfo(), nullptr);
  // An alternate sample runs on to the following pivot, so that one has to belong to the bull set
  // as well.
  for (int32_t i = 0; i < bull->AlternateStats()->Count(); ++i)
    EXPECT_TRUE(bull->HasPivotIndex(bull->AlternateStats()->Item(i)->SampleIndex + 1));
  EXPECT_LE(bull->AlternateStats()->Count(), all->AlternateStats()->Count());
  EXPECT_EQ(bull->PivotSetName(), QStringLiteral("Bull"));
}

// Saving writes the six dates the statistics give, a never-painted report too;
// reading gives a report of those dates that does not recompute.
TEST_F(RhythmZonesTest, TimeZoneElementRoundTrip)
{
  auto r = Time(11);
  const std::string text = Saved(*r);
  EXPECT_EQ(text.find("AltertActive"), std::string::npos);
  pugi::xml_document doc;
  doc.load_string(text.c_str());
  const pugi::xml_node e = doc.first_child();
  EXPECT_STREQ(e.name(), "trz");
  // In the same order as the bars below, which are the zone dates worked out for this pivot in
  // TimeZonesFromALow.
  const char* names[] = {"retraceMin", "retraceMax", "retraceMedian", "alternateMin", "alternateMax", "alternateMedian"};
  const int bars[] = {45, 49, 49, 47, 51, 49};
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(e.attribute(names[i]).as_double(), BarDate(bars[i])) << names[i];

  // The element is a handle into doc, so doc must stay alive while it is read.
  auto back = CreatePaneAnalysis(&View(), e, pane_.get());
  auto* read = dynamic_cast<TTRZReport*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->Computed());
  EXPECT_EQ(read->RetraceMax, BarDate(49));
  EXPECT_EQ(read->AlternateMin, BarDate(47));
  // Saving a restored report writes the dates it was given, so the text does not drift over
  // repeated round trips.
  EXPECT_EQ(Saved(*read), text);

  // The swings change; the restored dates stay.
  Manager().ClearPrimary();
  QImage image(600, 80, QImage::Format_RGB32);
  {
    QPainter p(&image);
    read->Paint(p);
  }
  EXPECT_FALSE(read->HasProperties());
  EXPECT_EQ(read->RetraceMax, BarDate(49));
}

TEST_F(RhythmZonesTest, TimeZoneAttributesReadWithEitherMarkOrAsOne)
{
  // Sets a decimal-comma locale for the whole test, to show that a point is still read properly
  // under it.
  TCommaLocale comma;
  struct Case {
    const char* xml;
    double retraceMin, retraceMedian;
  };
  // An attribute that is missing, empty or not a number reads as 1. alternateMax is absent from
  // all three elements, so it is 1 throughout.
  const Case cases[] = {
      {"<trz retraceMin='45300.5' retraceMax='45310' retraceMedian='45305'/>", 45300.5, 45305},
      {"<trz retraceMin='45300,25' retraceMax='45310'/>", 45300.25, 1},
      {"<trz retraceMin='soon' retraceMedian=''/>", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    pugi::xml_document doc;
    doc.load_string(c.xml);
    auto a = TTRZReport::CreateFromXml(&View(), doc.first_child(), pane_.get());
    // A borrowed view of the report; a keeps ownership until the end of the pass.
    auto* r = static_cast<TTRZReport*>(a.get());
    EXPECT_DOUBLE_EQ(r->RetraceMin, c.retraceMin);
    EXPECT_DOUBLE_EQ(r->RetraceMedian, c.retraceMedian);
    EXPECT_DOUBLE_EQ(r->AlternateMax, 1);
  }
}

}  // namespace
