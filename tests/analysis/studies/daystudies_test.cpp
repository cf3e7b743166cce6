/*
 * Tests the seven day studies against swing pivots placed by hand, so the outcome depends on known
 * legs and not on a swing calculation. THandSwings is built on the chart and holds pivots per
 * degree; a study is handed only the chart and finds the swings through it. Scan and Evaluate must
 * agree on each bar, both in the table of small charts and on a random walk. The last test changes
 * the swing degree through the modal options dialog and its ini file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "analysis/studies/dayform.h"
#include "analysis/studies/daystudies.h"
#include "core/settings/qvinifile.h"
#include "studyfixtures.h"
#include "support/testsupport.h"

namespace {

using THitList = std::vector<std::pair<int32_t, int>>;
using TPivots = std::vector<THandSwings::TPivotAt>;
// The second half of a pivot tells its side, so {2, H} is a swing high at bar 2.
const bool H = true, L = false;

// A down leg from the swing high at bar 2 to a reversal day at bar 4.
const std::vector<TOHLC> kReversal = {
    {10, 11, 9, 10}, {10, 12, 9.5f, 11}, {11, 11.5f, 8.5f, 9}, {8.8f, 10, 8, 9.5f},
    {9.5f, 11, 9.2f, 10.8f}, {10.8f, 13, 10.5f, 12.5f}};
// The same day after a lower low at bar 3.
const std::vector<TOHLC> kLowerLow = {
    {10, 11, 9, 10}, {10, 12, 9.5f, 11}, {11, 11.2f, 7, 8}, {8.5f, 9.5f, 8, 8.6f},
    {8, 9.8f, 7.8f, 9.5f}, {9.5f, 10, 9, 9.8f}};
// Bar 3 opens high and closes low, bar 4 the reverse; the leg's low is bar 3.
const std::vector<TOHLC> kSnapBack = {
    {10, 11, 9, 10}, {10, 12, 9.5f, 11.5f}, {11.8f, 12, 9, 9.2f}, {9.3f, 11, 9.1f, 10.9f},
    {10.9f, 11.5f, 10, 11}};
// A key reversal day at the swing low of bar 4, then down days and an up day
// at bar upDay.
std::vector<TOHLC> Confirmation(int upDay)
{
  // Nine bars are listed, so upDay must lie between 1 and 9. The padding to 12 gives the pivot at
  // bar 12 in the cases a bar to sit on.
  std::vector<TOHLC> bars = {{10, 11, 9, 10},      {10, 12, 9.5f, 11},  {11, 11.5f, 8.5f, 9},
                             {11.2f, 12, 8, 11.5f}, {11.5f, 12, 11, 11.4f}, {11.4f, 11.8f, 11, 11.2f},
                             {11.2f, 11.6f, 10.9f, 11}, {11, 11.3f, 10.7f, 10.9f},
                             {10.9f, 11.2f, 10.6f, 10.8f}};
  bars[size_t(upDay - 1)] = {10.5f, 12, 10.4f, 11.8f};
  while (bars.size() < 12)
    bars.push_back({11.8f, 12.5f, 11.5f, 11.7f});
  return bars;
}

// The study is kept as a factory, so each case starts with a fresh one. A hit is a bar and a kind,
// where 1 is a buy and 2 a sell.
struct TDayCase {
  const char* what;
  std::function<std::unique_ptr<TDayStudy>()> make;
  std::vector<TOHLC> bars;
  TPivots pivots;
  THitList hits;
};

// The null argument means no options file; such a study works on swing degree 1, which is why the
// cases fill series[1].
template <typename T>
std::function<std::unique_ptr<TDayStudy>()> Day()
{
  return [] { return std::make_unique<T>(nullptr); };
}

TEST(DayStudyTest, ScansFindTheReversalDaysAtTheSwings)
{
  const TDayCase cases[] = {
      {"RD after the swing high", Day<TRDStudy>(), kReversal, {{1, L}, {2, H}, {4, L}, {6, H}},
       {{4, 1}}},
      {"RD after a lower low", Day<TRDStudy>(), kLowerLow, {{1, L}, {2, H}, {6, L}}, {}},
      {"RD on the last leg", Day<TRDStudy>(), kReversal, {{1, L}, {2, H}}, {}},
      {"RD with one pivot", Day<TRDStudy>(), kReversal, {{2, H}}, {}},
      {"RD after a swing low", Day<TRDStudy>(), kReversal, {{2, L}, {5, H}}, {}},
      {"SBRD with the low on the bar before", Day<TSBRDStudy>(), kSnapBack,
       {{1, L}, {2, H}, {5, L}}, {{4, 1}}},
      {"RCD four bars after KRD's low", Day<TRCDStudy>(), Confirmation(8),
       {{1, L}, {2, H}, {4, L}, {12, H}}, {{8, 1}}},
      {"RCD five bars after", Day<TRCDStudy>(), Confirmation(9), {{1, L}, {2, H}, {4, L}, {12, H}},
       {}},
      {"RCD on the last leg", Day<TRCDStudy>(), Confirmation(8), {{1, L}, {2, H}, {4, L}},
       {{8, 1}}},
  };
  // In the first case the high at bar 2 starts a down leg that ends in the low at bar 4, and bar 4
  // is the hit. With the pivots cut to {1, L}, {2, H} the same bars give none, because RD needs
  // the end of the leg; RCD still fires on the last leg.
  for (const TDayCase& c : cases) {
    SCOPED_TRACE(c.what);
    TStudyChart chart(c.bars);
    // Has to outlive the scan and the evaluations, since the study reaches the pivots through the
    // chart.
    THandSwings swings(&chart);
    swings.series[1] = c.pivots;
    auto study = c.make();
    THits hits;
    study->Scan(&chart, 1, hits, chart.BarCount());
    EXPECT_EQ(HitList(hits), c.hits);
    // Evaluate agrees, with both references the close text.
    THitList evaluated;
    for (int32_t n = 1; n <= chart.BarCount(); ++n)
      if (auto r = study->Evaluate(&chart, n)) {
        // BuySignal describes the latest evaluation, so it is read before the next bar is
        // evaluated.
        evaluated.emplace_back(n, study->BuySignal() ? 1 : 2);
        EXPECT_EQ(r->BuyReference, study->BuySignal() ? r->CloseText : QStringLiteral(" "));
        EXPECT_EQ(r->Kind, 0);
      }
    EXPECT_EQ(evaluated, c.hits);
  }
}

TEST(DayStudyTest, NoSwingsNoHits)
{
  TStudyChart chart(kReversal);
  TRDStudy rd(nullptr);
  THits hits;
  EXPECT_EQ(rd.Scan(&chart, 1, hits, 6), 0);
  EXPECT_EQ(rd.Evaluate(&chart, 4), nullptr);
  // The chart now has swings but no pivots, which must give the same empty result as having no
  // swings at all.
  THandSwings empty(&chart);
  EXPECT_EQ(rd.Scan(&chart, 1, hits, 6), 0);
  EXPECT_EQ(rd.Evaluate(&chart, 4), nullptr);
}

TEST(DayStudyTest, DescriptorsWindowsAndFraction)
{
  const std::unique_ptr<TDayStudy> studies[] = {
      std::make_unique<TRDStudy>(nullptr),    std::make_unique<TKRDStudy>(nullptr),
      std::make_unique<TOSRDStudy>(nullptr),  std::make_unique<TOSKRDStudy>(nullptr),
      std::make_unique<TSBRDStudy>(nullptr),  std::make_unique<TSDStudy>(nullptr),
      std::make_unique<TRCDStudy>(nullptr)};
  const char* names[] = {"RD", "KRD", "OSRD", "OSKRD", "SBRD", "SD", "RCD"};
  // The position in both arrays is the study's kind number, so their order matters. SBRD, at 4,
  // looks at two bars and therefore starts at bar 3; RCD, at 6, has a window of 4, which is why
  // its hit four bars after the low counts and the one five bars after does not.
  for (int k = 0; k < 7; ++k) {
    const TDayStudy& s = *studies[k];
    EXPECT_EQ(s.Kind(), k);
    EXPECT_EQ(s.Name(), QLatin1String(names[k]));
    EXPECT_EQ(s.HelpContext(), 4221 + k);
    EXPECT_TRUE(s.UsesSwings());
    EXPECT_TRUE(s.HasOptionsForm());
    EXPECT_EQ(s.SwingDegree(), 1);
    EXPECT_EQ(s.FirstBar(), k == 4 ? 3 : 2);
    EXPECT_EQ(s.Window(), k == 4 ? 2 : k == 6 ? 4 : 1);
    // The copy carries its degree itself and has no options to read it from.
    auto copy = s.CreateWithDegree(3);
    EXPECT_EQ(copy->Kind(), k);
    EXPECT_EQ(copy->SwingDegree(), 3);
    EXPECT_EQ(copy->Options(), nullptr);
  }
  EXPECT_EQ(TDayFractionStudy::X, 0.33333334f);
}

// Pivots every few bars on a random walk: scan and evaluation agree for every kind.
TEST(DayStudyTest, ScanEqualsEvaluateOnAGeneratedChart)
{
  TStudyChart chart(WalkBars(3000, 3));
  THandSwings swings(&chart);
  bool high = true;
  // The gap depends on the bar, which gives uneven legs of 3 to 7 bars: 5, 8, 14, 21, 25 and so
  // on. The sides alternate without regard to the prices.
  for (int32_t b = 5; b <= 2990; b += 3 + b % 5, high = !high)
    swings.series[1].push_back({b, high});
  const std::unique_ptr<TDayStudy> studies[] = {
      std::make_unique<TRDStudy>(nullptr),   std::make_unique<TKRDStudy>(nullptr),
      std::make_unique<TOSRDStudy>(nullptr), std::make_unique<TOSKRDStudy>(nullptr),
      std::make_unique<TSBRDStudy>(nullptr), std::make_unique<TSDStudy>(nullptr),
      std::make_unique<TRCDStudy>(nullptr)};
  for (const auto& study : studies) {
    SCOPED_TRACE(study->Name().toStdString());
    THits hits;
    study->Scan(&chart, 1, hits, chart.BarCount());
    // Makes sure that each kind really occurs on this walk, so that the comparison has something
    // to compare.
    EXPECT_GT(hits.Count(), 0);
    THitList evaluated;
    for (int32_t n = 1; n <= chart.BarCount(); ++n)
      if (study->Evaluate(&chart, n))
        evaluated.emplace_back(n, study->BuySignal() ? 1 : 2);
    EXPECT_EQ(HitList(hits), evaluated);
  }
}

// Chooses "sw2" in the open day dialog and presses OK (or Cancel).
void AnswerDayDialog(int index, bool ok)
{
  // Must be queued before EditOptions is called, because that call blocks in the dialog. The zero
  // timer fires once the dialog's own event loop runs, when the form is the active modal widget.
  QTimer::singleShot(0, [index, ok] {
    auto* form = qobject_cast<TfrmDay*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ItemIndex(), 0);  // degree 1 stored by default
    EXPECT_EQ(form->Item(1)->text(), QStringLiteral("sw2"));
    // The index counts from 0, so 1 selects "sw2", which is stored as degree 2.
    form->Item(index)->setChecked(true);
    (ok ? form->OkButton() : form->CancelButton())->click();
  });
}

TEST(DayStudyTest, DegreeTwoAfterTheDialogsOk)
{
  TTempRoot root;
  TStudyChart chart(kReversal);
  THandSwings swings(&chart);
  swings.series[2] = {{1, L}, {2, H}, {4, L}, {6, H}};  // only degree 2 has pivots
  TQvIniFile options(QStringLiteral("StudyOptions"), QStringLiteral("VuZezo.Ini"));
  // Keeps a pointer to the options, so they are declared first and outlive the study.
  TRDStudy rd(&options);
  THits hits;
  // Still on degree 1, whose series is empty, so nothing is found yet.
  EXPECT_EQ(rd.Scan(&chart, 1, hits, 6), 0);

  AnswerDayDialog(1, false);
  EXPECT_FALSE(rd.EditOptions(nullptr));
  EXPECT_FALSE(rd.OptionsChanged());
  EXPECT_EQ(ReadIniInteger(QStringLiteral("VuZezo.Ini"), QStringLiteral("StudyOptions"),
                           QStringLiteral("DaySwingDegree"), -1),
            -1);  // Cancel writes nothing

  AnswerDayDialog(1, true);
  EXPECT_TRUE(rd.EditOptions(nullptr));
  EXPECT_EQ(ReadIniInteger(QStringLiteral("VuZezo.Ini"), QStringLiteral("StudyOptions"),
                           QStringLiteral("DaySwingDegree"), -1),
            2);
  // The same study object picks up the new degree at its next scan, without being built again.
  EXPECT_EQ(rd.Scan(&chart, 1, hits, 6), 1);
  EXPECT_EQ(HitList(hits), (THitList{{4, 1}}));
  EXPECT_EQ(rd.SwingDegree(), 2);
}

}  // namespace
