/*
 * Checks how study hits are stored and looked up, how a study is scanned over bars, and how its
 * options and result texts behave. Small fake studies and a fake options form replace real signals
 * and dialogs, so scanning works with a null chart. In the options flow an accepted form marks the
 * options as changed, and the next evaluation loads them once and clears the mark.
 */
#include <gtest/gtest.h>

#include "analysis/studies/setupstudy.h"
#include "analysis/studies/trendstudies.h"
#include "analysis/study.h"
#include "core/settings/qvinifile.h"
#include "studies/studyfixtures.h"
#include "support/testsupport.h"

namespace {

TEST(HitsTest, FindHitAnswersTheFirstHitOfABar)
{
  THits hits;
  uint8_t kind = 9;
  EXPECT_FALSE(hits.FindHit(3, kind));
  // AddHit returns the index of the new hit, counted from 0.
  EXPECT_EQ(AddHit(hits, 5, 1), 0);
  EXPECT_EQ(AddHit(hits, 3, 2), 1);
  AddHit(hits, 5, 4);
  // Bar 5 was added with kind 1 and later with kind 4; the lookup answers the one added first.
  ASSERT_TRUE(hits.FindHit(5, kind));
  EXPECT_EQ(kind, 1);
  ASSERT_TRUE(hits.FindHit(3, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_FALSE(hits.FindHit(4, kind));
  AddHit(hits, 1 << 27, 3);  // a bar past any chart's is still found
  AddHit(hits, 1 << 27, 0);
  ASSERT_TRUE(hits.FindHit(1 << 27, kind));
  EXPECT_EQ(kind, 3);
  EXPECT_FALSE(hits.FindHit(-1, kind));
  // Clearing must also empty whatever FindHit searches, or bar 5 would still be found after the
  // list is gone.
  hits.Clear();
  EXPECT_FALSE(hits.FindHit(5, kind));
  EXPECT_EQ(hits.Count(), 0);
}

TEST(HitsTest, TrendCodesMapToKinds)
{
  THits hits;
  const uint8_t codes[] = {0, 1, 2};
  // Codes 0 and 1 swap places as kinds, while 2 stays 2.
  const uint8_t kinds[] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    AddMappedHit(hits, i + 1, codes[i]);
    // The value 9 is no expected kind, so a lookup that returned true without writing its output
    // would be noticed.
    uint8_t kind = 9;
    ASSERT_TRUE(hits.FindHit(i + 1, kind));
    EXPECT_EQ(kind, kinds[i]) << "code " << int(codes[i]);
  }
}

// Fires at every third bar with kind 2 and an extra marker two bars earlier.
class EveryThird : public TStudy {
public:
  EveryThird() : TStudy(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("Every third")) {}
  std::unique_ptr<TStudyResult> Evaluate(TChart*, int32_t bar) override
  {
    if (bar % 3 != 0)
      return nullptr;
    auto r = std::make_unique<TStudyResult>(QStringLiteral("chart"), Name());
    r->Kind = 2;
    // The extra marker travels inside the result. For bar 3 it sits at bar 1 with kind 4, beside
    // the result's own kind 2 at bar 3.
    r->Hit = std::make_unique<THit>(THit{bar - 2, 4});
    return r;
  }
};

TEST(StudyTest, ScanAddsOwnHitsBeforeTheEvaluatedBar)
{
  EveryThird study;
  EXPECT_EQ(study.Name().size(), 24);
  EXPECT_FALSE(study.EditOptionsIfAny(nullptr));  // no options form
  THits hits;
  // A leftover hit at bar 99 shows that Scan empties the list before adding its own.
  AddHit(hits, 99, 0);
  // Bars 3 and 6 fire within 1 to 7 and give two hits each, the extra marker first: 1, 3, 4, 6.
  EXPECT_EQ(study.Scan(nullptr, 1, hits, 7), 4);
  const int32_t bars[] = {1, 3, 4, 6};
  const uint8_t kinds[] = {4, 2, 4, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hits.Item(i).Bar, bars[i]);
    EXPECT_EQ(hits.Item(i).Kind, kinds[i]);
  }
  uint8_t kind = 0;
  EXPECT_FALSE(hits.FindHit(99, kind));
  // A first bar past the last one evaluates nothing, yet the old hits are still removed.
  EXPECT_EQ(study.Scan(nullptr, 5, hits, 4), 0);
  EXPECT_EQ(hits.Count(), 0);
}

TEST(StudyTest, ResultDefaults)
{
  TStudyResult r(QString(70, 'c'), QString(30, 's'));
  EXPECT_EQ(r.ChartName.size(), 60);
  EXPECT_EQ(r.StudyName.size(), 24);
  // An unset reference is one space, not an empty string, unlike the close text.
  EXPECT_EQ(r.BuyReference, QStringLiteral(" "));
  EXPECT_EQ(r.SellReference, QStringLiteral(" "));
  EXPECT_TRUE(r.CloseText.isEmpty());
  EXPECT_EQ(r.Hit, nullptr);
}

// Stands in for the dialog: Exec returns a preset result at once. The help context is written
// through a pointer because the form belongs to whoever called the factory, so the int must
// outlive the study.
class FakeForm : public TStudyOptionsForm {
public:
  FakeForm(int result, int* helpContext) : result_(result), help_(helpContext) {}
  void Init(TQvIniFile*) override {}
  void SetHelpContext(int32_t c) override { *help_ = c; }
  int Exec() override { return result_; }

private:
  int result_;
  int* help_;
};

class OptionStudy : public TOptionStudy {
public:
  OptionStudy(int formResult, int32_t helpContext, int* shownHelp)
    : TOptionStudy(nullptr, helpContext, TStudyDescriptor{"OPT", "Option study"},
                   [formResult, shownHelp](QWidget*) {
                     return std::make_unique<FakeForm>(formResult, shownHelp);
                   })
  {
  }
  std::unique_ptr<TStudyResult> Evaluate(TChart*, int32_t) override
  {
    // This call picks up changed options: two evaluations after an accepted dialog lead to a
    // single LoadOptions.
    BeginEvaluate();
    return nullptr;
  }
  void LoadOptions() override { ++loads; }
  int loads = 0;
};

TEST(StudyTest, OptionsDialogOkMarksOptionsChangedForTheNextRun)
{
  // Differs from both help contexts used below, so handing over -1 would show.
  int shownHelp = -5;
  OptionStudy cancelled(2, -1, &shownHelp);
  EXPECT_FALSE(cancelled.EditOptionsIfAny(nullptr));
  EXPECT_FALSE(cancelled.OptionsChanged());
  EXPECT_EQ(shownHelp, -5);  // help context -1 is not handed to the form

  OptionStudy ok(1, 42, &shownHelp);
  EXPECT_TRUE(ok.EditOptionsIfAny(nullptr));
  EXPECT_EQ(shownHelp, 42);
  EXPECT_TRUE(ok.OptionsChanged());
  ok.Evaluate(nullptr, 1);
  ok.Evaluate(nullptr, 2);
  EXPECT_EQ(ok.loads, 1);
  EXPECT_FALSE(ok.OptionsChanged());
  EXPECT_EQ(ok.SignalKind(), 1);
}

TEST(StudyTest, DescriptorTextsAreCut)
{
  TCHLStudy named;  // a study made from a descriptor
  EXPECT_EQ(named.Name(), QStringLiteral("DHL"));
  EXPECT_EQ(named.Description(), QStringLiteral("Data File High and Low"));
  EXPECT_EQ(named.DisplayText(), QStringLiteral("DHL - Data File High and Low"));
  class TWide : public TStudy {
  public:
    TWide() : TStudy(QStringLiteral("N"), QString(60, 'd')) {}
    std::unique_ptr<TStudyResult> Evaluate(TChart*, int32_t) override { return nullptr; }
  } wide;
  // The 60 characters given are cut to 50.
  EXPECT_EQ(wide.Description().size(), 50);
  EXPECT_TRUE(wide.Scannable());
  EXPECT_FALSE(wide.UsesSwings());
}

TEST(StudyResultTest, ReferenceSettersTakeTheBarsPrices)
{
  TStudyChart chart({{10, 11, 9, 10.5f}, {10.5f, 12.25f, 9.75f, 11.5f}});
  TStudyResult fromBar(QStringLiteral("c"), QStringLiteral("s"));
  // The two flags choose buy and sell reference: buy takes the bar's high 12.25, sell its low
  // 9.75. A reference not asked for stays blank.
  fromBar.SetRefsFromBar(chart, 2, true, false);
  EXPECT_EQ(fromBar.CloseText, chart.FormatPrice(false, false, 11.5f));
  EXPECT_EQ(fromBar.ChangeText, chart.ChangeText(2));
  EXPECT_EQ(fromBar.BuyReference, chart.FormatPrice(false, false, 12.25f));
  EXPECT_EQ(fromBar.SellReference, QStringLiteral(" "));
  fromBar.SetRefsFromBar(chart, 2, false, true);
  EXPECT_EQ(fromBar.SellReference, chart.FormatPrice(false, false, 9.75f));

  TStudyResult fromClose(QStringLiteral("c"), QStringLiteral("s"));
  fromClose.SetRefsFromClose(chart, 2, true, true);
  EXPECT_EQ(fromClose.BuyReference, fromClose.CloseText);
  EXPECT_EQ(fromClose.SellReference, fromClose.CloseText);
  // Guards the two comparisons above, which blank texts would also satisfy.
  EXPECT_FALSE(fromClose.CloseText.trimmed().isEmpty());

  TStudyResult texts(QStringLiteral("c"), QStringLiteral("s"));
  texts.SetBarTexts(chart, 1);
  EXPECT_EQ(texts.BuyReference, QStringLiteral(" "));
  EXPECT_LE(texts.CloseText.size(), 20);
}

TEST(StudyOptionsTest, OptionsReadWithTheirKinds)
{
  TTempRoot root;
  TQvIniFile options(QStringLiteral("StudyOptions"), QStringLiteral("VuZezo.Ini"));
  {
    const TOptionReader defaults(&options);
    EXPECT_FLOAT_EQ(defaults.Real(soGPScaler), 0.2f);  // stored in tenths
    EXPECT_EQ(defaults.Int(soWRRPct), 25);
    EXPECT_TRUE(defaults.Flag(soBOOMUseTrendRule));
    EXPECT_FALSE(defaults.Flag(soN180sFilter));
  }
  options.Open();
  EXPECT_EQ(options.ReadOptionText(StudyOption(soGPScaler)), QStringLiteral("0.2"));
  // Stored text may carry a percent sign or a decimal comma; the reads below still give 30 and
  // 0.5.
  options.WriteOptionText(StudyOption(soWRRPct), QStringLiteral("30 %"));
  options.WriteOptionText(StudyOption(soGPScaler), QStringLiteral("0,5"));
  options.Close();
  // Created after the writes and the Close, so it reads the new texts and not the defaults seen
  // above.
  const TOptionReader r(&options);
  EXPECT_EQ(r.Int(soWRRPct), 30);
  EXPECT_FLOAT_EQ(r.Real(soGPScaler), 0.5f);
  // Without a settings object every read is the default.
  const TOptionReader none(nullptr);
  EXPECT_EQ(none.Int(soHVRRBOShort), 6);
  EXPECT_FLOAT_EQ(none.Real(soOSDTCScaler), 0.2f);
}

}  // namespace
