/*
 * Turns the tag of a Setups menu item into a study and runs that study on a chart box. A menu
 * command enters at RunSetupsItem, which asks CreateStudyByTag for the study and hands it to
 * RunStudyOnBox. The study comes from a constant table of factories, while its options dialog
 * comes from a separate map filled at run time, so a dialog has to be registered before the study
 * is created to be part of it.
 */
#include "analysis/studies/studycatalogue.h"

#include <map>

#include "analysis/studies/daystudies.h"
#include "analysis/studies/setupstudies.h"
#include "analysis/studies/trendstudies.h"
#include "chart/box/chartbox.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"

namespace {

template <typename T>
std::unique_ptr<TStudy> MakeSetup(TQvIniFile* options, TStudyFormClass form)
{
  return std::make_unique<T>(options, std::move(form));
}

// Has the same signature as MakeSetup so that both fit the table's Create, but drops the form: a
// dialog registered for one of these tags does not reach the study.
template <typename T>
std::unique_ptr<TStudy> MakeDay(TQvIniFile* options, TStudyFormClass)
{
  return std::make_unique<T>(options);
}

std::function<std::unique_ptr<TStudy>(TQvIniFile*, TStudyFormClass)> MakeCandle(int pattern)
{
  // The pattern is captured by value because the returned function outlives this call. It is not
  // the menu tag: tag 22 makes pattern 0, tag 25 pattern 1.
  return [pattern](TQvIniFile*, TStudyFormClass) { return std::make_unique<TCandleStudy>(pattern); };
}

std::map<int, TStudyFormClass>& Forms()
{
  // Built on first use, so a registration made while other static objects are still being
  // initialised finds a ready map.
  static std::map<int, TStudyFormClass> forms;
  return forms;
}

}  // namespace

const std::vector<TStudyCatalogueEntry>& StudyCatalogue()
{
  // Tags are neither sorted nor contiguous, so a row's position says nothing about its tag. Each
  // tag must stay unique, while a class name may repeat, as in the six candle rows.
  static const std::vector<TStudyCatalogueEntry> entries = {
      {5, "TWRRStudy", {"WRR", "Wide Range Reversal"}, false, MakeSetup<TWRRStudy>},
      {16, "TEBStudy", {"EB", "Expansion Breakouts [tm]"}, false, MakeSetup<TEBStudy>},
      {17, "TEPStudy", {"EP", "Expansion Pivots [tm]"}, false, MakeSetup<TEPStudy>},
      {7, "TGIStudy", {"GI", "Gilligan's Island [tm]"}, false, MakeSetup<TGIStudy>},
      {13, "TGPStudy", {"GP", "Gann Pullback [tm]"}, true, MakeSetup<TGPStudy>},
      {18, "THVRStudy", {"HVR", "Historical Volatility Ratio"}, false, MakeSetup<THVRStudy>},
      {1, "THVRIBNRStudy", {"HVR/IBNR", "Historical Volatility Ratio w/ IBNR"}, false,
       MakeSetup<THVRIBNRStudy>},
      {19, "THVRTBOStudy", {"HVR/TBO", "Historical Volatility Ratio w/ Trend Breakout"}, true,
       MakeSetup<THVRTBOStudy>},
      {4, "THVRWRStudy", {"HVR/WR", "Historical Volatility Ratio w/ WR"}, false,
       MakeSetup<THVRWRStudy>},
      {2, "TIBNRStudy", {"IB/NR", "Inside Bar and Narrow Range"}, false, MakeSetup<TIBNRStudy>},
      {8, "TLIZStudy", {"LIZ", "Lizards [tm]"}, false, MakeSetup<TLIZStudy>},
      {3, "TNRStudy", {"NR", "Narrow Range"}, false, MakeSetup<TNRStudy>},
      {11, "TOSDTCStudy", {"OSD/TC", "Outside Day w/ Trend Continuation"}, true,
       MakeSetup<TOSDTCStudy>},
      {10, "T180sStudy", {"180s", " [tm] - Trend Snap Back Reversal"}, false, MakeSetup<T180sStudy>},
      {14, "TBOOMERSStudy", {"BOOM", "BOOMERS [tm]"}, true, MakeSetup<TBOOMERSStudy>},
      {15, "TSlingStudy", {"SLING", "Slingshots"}, false, MakeSetup<TSlingStudy>},
      {9, "TSOUPStudy", {"SOUP", "Turtle Soup Plus One [tm]"}, false, MakeSetup<TSOUPStudy>},
      {24, "TIBNRTCStudy", {"IBNR/TC", "Inside Bar Narrow Range with Trend Cont."}, false,
       MakeSetup<TIBNRTCStudy>},
      {26, "TIR8020Study", {"80/20s", "80/20s (tm) Intraday Reversal"}, false,
       MakeSetup<TIR8020Study>},
      {37, "TGPStoRSIStudy", {"GP/StochRSI", "Gann Pullback [tm] w/ Stoch RSI"}, true,
       MakeSetup<TGPStoRSIStudy>},
      {22, "TCandleStudy", {"Hammer", "Candle"}, false, MakeCandle(0)},
      {25, "TCandleStudy", {"Hanging Man", "Candle"}, false, MakeCandle(1)},
      {23, "TCandleStudy", {"Inverted Hammer", "Candle"}, false, MakeCandle(2)},
      {31, "TCandleStudy", {"Shooting Star", "Candle"}, false, MakeCandle(3)},
      {20, "TCandleStudy", {"Evening Star", "Candle"}, false, MakeCandle(4)},
      {28, "TCandleStudy", {"Morning Star", "Candle"}, false, MakeCandle(5)},
      {21, "TCHLStudy", {"DHL", "Data File High and Low"}, true,
       [](TQvIniFile*, TStudyFormClass) { return std::make_unique<TCHLStudy>(); }},
      {35, "TW52Study", {"W52", "Fifty-two Week High Low"}, false,
       [](TQvIniFile*, TStudyFormClass) { return std::make_unique<TW52Study>(); }},
      {38, "TRDStudy", {"RD", "Reversal Day"}, true, MakeDay<TRDStudy>},
      {27, "TKRDStudy", {"KRD", "Key Reversal Day"}, true, MakeDay<TKRDStudy>},
      {29, "TOSRDStudy", {"OSRD", "Outside Reversal Day"}, true, MakeDay<TOSRDStudy>},
      {30, "TOSKRDStudy", {"OSKRD", "Outside Key Reversal Day"}, true, MakeDay<TOSKRDStudy>},
      {33, "TSBRDStudy", {"SBRD", "Snap Back Reversal Day"}, true, MakeDay<TSBRDStudy>},
      {34, "TSDStudy", {"SD", "Signal Day"}, true, MakeDay<TSDStudy>},
      {32, "TRCDStudy", {"RCD", "Reversal Confirmation Day"}, true, MakeDay<TRCDStudy>},
  };
  return entries;
}

const TStudyCatalogueEntry* FindCatalogueEntry(int tag)
{
  // The first match wins. The returned pointer stays valid because the table is static and never
  // changes.
  for (const TStudyCatalogueEntry& e : StudyCatalogue())
    if (e.Tag == tag)
      return &e;
  return nullptr;
}

// A second registration for the same tag replaces the first; studies already created are not
// revisited.
void RegisterStudyForm(int tag, TStudyFormClass form) { Forms()[tag] = std::move(form); }

TStudyFormClass StudyFormOf(int tag)
{
  // Looks up with find because operator[] would insert an empty form for each tag merely asked
  // about.
  const auto it = Forms().find(tag);
  return it == Forms().end() ? TStudyFormClass() : it->second;
}

std::unique_ptr<TStudy> CreateStudyByTag(int tag, TQvIniFile* options)
{
  const TStudyCatalogueEntry* e = FindCatalogueEntry(tag);
  // A tag without a registered dialog still gets its study, created with an empty form; only a tag
  // missing from the table gives null.
  return e ? e->Create(options, StudyFormOf(tag)) : nullptr;
}

QString StudyLabelOfCaption(const QString& caption)
{
  // For example "&NR - Narrow Range" is cut to "&NR ", loses the "&" and is trimmed to "NR". A
  // caption without a dash is kept whole, and one that begins with a dash gives an empty label.
  QString label = caption;
  const qsizetype dash = label.indexOf(QLatin1Char('-'));
  if (dash >= 0)
    label.truncate(dash);
  label.remove(QLatin1Char('&'));
  return label.trimmed();
}

bool RunSetupsItem(TQvChartBox& box, int tag, const QString& caption, QWidget* owner)
{
  const QString label = StudyLabelOfCaption(caption);
  // Lives until this function returns, which covers creating the study, editing its options and
  // running it.
  const auto options = std::make_unique<TQvIniFile>(QStringLiteral("StudyOptions"),
                                                    QStringLiteral("VuZezo.Ini"));
  std::unique_ptr<TStudy> study = CreateStudyByTag(tag, options.get());
  if (!study) {
    box.ClearStudy();  // a tag without a study leaves the box without one
    return false;
  }
  return RunStudyOnBox(box, std::move(study), label, owner);
}

bool RunStudyOnBox(TQvChartBox& box, std::unique_ptr<TStudy> study, const QString& label,
                   QWidget* owner)
{
  // A null study leaves the box as it was, unlike an unknown tag in RunSetupsItem, which clears
  // it.
  if (!study)
    return false;
  // The options are answered before the chart's study is replaced: Cancel
  // leaves the previous study, its name and its hits.
  if (study->HasOptionsForm() && !study->EditOptionsIfAny(owner))
    return false;
  box.ClearStudy();
  box.SetStudy(std::move(study), label);
  {
    // The inner block ends the busy cursor's life as soon as the run is over, before the repaint
    // is requested.
    const TBusyCursor busy;
    box.RunStudy();
  }
  box.Invalidate();  // the cached picture gets the new hits
  return true;
}
