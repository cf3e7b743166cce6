/*
 * Checks the statistics drawn from swings: the measures of each pivot against its neighbours,
 * their ordering and percentiles, and the date texts. The fixture detects two series on one chart,
 * a fine primary and a coarse reference, and attaches the manager that the pivot lists read from.
 * Pivot infos, measured from the chart or filled in by hand, are turned into stats, which a stat
 * list keeps in order of their percentage.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

#include "support/testsupport.h"
#include "timing/stats/swstats.h"
#include "timing/swingsfixture.h"

namespace {

class TStatsFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    chart = std::make_unique<TSwingChart>(Turns(), 'D', false, 45294.0);
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    manager.primary = TSwings::CreateFromDefinition(chart.get(), 0, QChar('D'), p);
    // The fall from 130.5 to 104.5 is 19.92 %, just under the limit, so the swings on bars 9 and
    // 11 are missing from the reference.
    p.SwingPct = 20;  // the reference: lows on bars 1 and 16, highs on 4 and 20
    manager.reference = TSwings::CreateFromDefinition(chart.get(), 0, QChar('D'), p);
    manager.AttachChart(chart.get());
  }

  // Sorts the caller's list in place, and the tests rely on that: after this call, Object(0) is
  // the earliest pivot. Objects are counted from 0, while swing indexes start at 1.
  static std::vector<int32_t> Indexes(TPivotInfoList& list)
  {
    list.SortByDate();
    std::vector<int32_t> v;
    for (int32_t i = 0; i < list.Count(); ++i)
      v.push_back(list.Object(i)->Index);
    return v;
  }

  TTempRoot root;
  std::unique_ptr<TSwingChart> chart;
  TTestSwingsManager manager;
};

// Sets the C and Qt locales while alive; false when the system lacks it.
class TLocale {
public:
  // The name returned by setlocale is copied into a string because a later call may overwrite the
  // C library's buffer.
  explicit TLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)), qt_(QLocale())
  {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
    // Qt wants the name without the encoding, so en_US.UTF-8 becomes en_US. The Qt default changes
    // even if the C locale is not available; the destructor restores both.
    QLocale::setDefault(QLocale(QString::fromLatin1(name).section('.', 0, 0)));
  }
  ~TLocale()
  {
    std::setlocale(LC_ALL, old_.c_str());
    QLocale::setDefault(qt_);
  }
  bool Ok() const { return ok_; }

private:
  std::string old_;
  QLocale qt_;
  bool ok_ = false;
};

}  // namespace

TEST_F(TStatsFixture, MeasuresEveryPivotAgainstItsNeighbours)
{
  TPivotInfoList all(0, 1, manager, 6);  // first raised to 1
  EXPECT_EQ(all.FirstIndex, 1);
  // Swing 1 has no predecessor to be measured from, so the list starts at 2. For the same reason
  // the range from 3 to 3 below is empty.
  ASSERT_EQ(Indexes(all), (std::vector<int32_t>{2, 3, 4, 5, 6}));
  const TPivotInfo& second = *all.Object(0);  // the high of bar 4
  EXPECT_EQ(second.Kind, QChar('H'));
  EXPECT_FLOAT_EQ(second.ChangeFromPrevious, 31.0f);  // 99.5 -> 130.5
  EXPECT_FLOAT_EQ(second.ChangeToNext, -26.0f);
  EXPECT_EQ(second.DaysFromPrevious, 3);
  EXPECT_EQ(second.BarsToNext, 5);
  EXPECT_EQ(second.PercentText(), QString::asprintf("%8.2f%%", 31.0 * 100 / 99.5));
  const TPivotInfo& last = *all.Object(4);
  EXPECT_EQ(last.ChangeToNext, 0);
  EXPECT_EQ(last.DaysToNext, 0);
  EXPECT_EQ(last.BarsToNext, 0);
  EXPECT_EQ(TPivotInfoList(3, 1, manager, 3).Count(), 0);

  // Primary swings inside the reference's falls and rises.
  auto bear = TPivotInfoList::CreateBearSegments(1, manager, 6);
  EXPECT_EQ(Indexes(*bear), (std::vector<int32_t>{3, 4, 5}));
  auto bull = TPivotInfoList::CreateBullSegments(1, manager, 6);
  EXPECT_EQ(Indexes(*bull), (std::vector<int32_t>{2, 6}));

  TSwingStat stat(second);
  // The move to the next pivot is given as a percentage of the move before it: 26 of 31 points is
  // 83.9 %, and 5 bars after 3 is 166.7 %.
  EXPECT_FLOAT_EQ(stat.Retracement, 26.0f * 100 / 31.0f);
  EXPECT_EQ(stat.Duration, 3);
  EXPECT_FLOAT_EQ(stat.TimeRetracement, 5.0f * 100 / 3);
}

TEST_F(TStatsFixture, KeysOrderByTheirNumbersInEveryLocale)
{
  // Percent keys padded with blanks, of both signs, and one above 9.
  const float percents[] = {9, 10, -5, 100, -12.5f, 0.5f, -0.25f};
  for (const char* name : {"C", "en_US.UTF-8", "de_DE.UTF-8"}) {
    TLocale locale(name);
    // A locale that is not installed is skipped, but C has to work, so the test cannot pass
    // without checking anything.
    if (!locale.Ok() && std::string(name) != "C")
      continue;
    TSwStatList list(50);
    for (float p : percents) {
      TPivotInfo info(1, 1, manager);
      info.Kind = QChar('H');
      info.PercentFromPrevious = p;
      list.AddStat(std::make_unique<TSwingStat>(info));
    }
    std::vector<float> got;
    for (int32_t i = 0; i < list.Count(); ++i)
      got.push_back(list.Object(i)->Percent);
    EXPECT_EQ(got, (std::vector<float>{-12.5f, -5, -0.25f, 0.5f, 9, 10, 100})) << name;
    // The texts keep the decimal point even under de_DE, where numbers are written with a comma.
    EXPECT_EQ(list.MinText(), " -12.5") << name;
    EXPECT_EQ(list.MaxText(), " 100.0") << name;
    EXPECT_EQ(list.MedianText(), "   0.5") << name;

    TPivotInfoList infos(1, 1, manager, 6);
    infos.SortByChange();
    for (int32_t i = 1; i < infos.Count(); ++i)
      EXPECT_LE(infos.Object(i - 1)->ChangeFromPrevious, infos.Object(i)->ChangeFromPrevious) << name;
    // The fall to 94.5 comes first, which shows that changes are sorted with their sign and not by
    // size.
    EXPECT_LT(infos.Object(0)->ChangeFromPrevious, 0);
  }
}

TEST_F(TStatsFixture, PercentileBounds)
{
  EXPECT_EQ(TSwStatList(0).Percentile, 1.0f);
  EXPECT_EQ(TSwStatList(150).Percentile, 100.0f);
  struct {
    int count;
    float p;
    int lower, median, upper;
  } cases[] = {{10, 10, 0, 4, 8}, {2, 10, 0, 0, 1}, {1, 25, 0, 0, 0}};
  for (const auto& c : cases) {
    TSwStatList list(c.p);
    for (int i = 0; i < c.count; ++i) {
      TPivotInfo info(1, 1, manager);
      info.Kind = QChar('H');
      info.PercentFromPrevious = float(i);
      list.AddStat(std::make_unique<TSwingStat>(info));
    }
    EXPECT_EQ(list.LowerIndex(), c.lower) << c.count;
    EXPECT_EQ(list.MedianIndex(), c.median) << c.count;
    EXPECT_EQ(list.UpperIndex(), c.upper) << c.count;
  }
}

TEST_F(TStatsFixture, IntradayDateTexts)
{
  TPivotInfo info(2, 1, manager);
  info.BarType = 'I';
  info.Date = 45294.0 + 10.0 / 24;  // Wednesday 2024-01-03 10:00
  EXPECT_EQ(info.LongDateText(), "W 10:00 3Jan24 ");
  EXPECT_EQ(info.ShortDateText(), "3 J10:00");
  info.Date += 1;  // Thursday
  EXPECT_EQ(info.LongDateText(), "Th10:00 4Jan24 ");
  // The steps add up to Saturday 6 January, the date that the daily texts below show.
  info.Date += 2;  // Saturday
  EXPECT_EQ(info.LongDateText().left(2), "S ");
  info.BarType = 'D';
  EXPECT_EQ(info.LongDateText(), "Jan-06-24 (Sat)");
  EXPECT_EQ(info.ShortDateText(), "6Jan24");
}
