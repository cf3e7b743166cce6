/*
 * Builds the set-ups menu from one table and runs the study behind a clicked item. BuildSetupsMenu
 * stores each tag in its action; a click reads it back and passes it with the caption to
 * mnuAllStudiesClick, which picks the formula study or the tagged set-up. StudyRan follows only
 * when that call reports a study ran. The two command items skip this path and call their own
 * functions.
 */
#include "shell/main/setupsmenu.h"

#include <QAction>
#include <QMenu>

#include "analysis/studies/studycatalogue.h"
#include "chart/box/chartbox.h"
#include "formulas/study/formulastudy.h"

namespace {

constexpr int kFormulaStudyTag = 36;
// Commands of their own among the untagged items.
const char* const kTradeScanner = "Qv Trade Scanner";
// The table and BuildSetupsMenu both use these constants, so a changed caption still finds its
// command.
const char* const kEraseStudy = "Erase current item";

}  // namespace

const std::vector<TSetupsItem>& SetupsItems()
{
  // Built once, on the first call. Rows with Visible false still become actions, only hidden. The
  // leading spaces indent set-ups under their heading and stay part of the caption passed on a
  // click.
  static const std::vector<TSetupsItem> items = {
      {kTradeScanner, 0, true},
      {kEraseStudy, 0, true},
      {"My Alerts...", kFormulaStudyTag, true},
      {"Trend Continuation or Short-Term Breakout Set-ups ", 0, true},
      {"   BOOM - Boomers (tm)...", 14, true},
      {"   HVR - Historical volatility ratio...", 18, true},
      {"   HVR/IBNR - Historical Volatility Ratio w /IB or NR...", 1, true},
      {"   HVR/WR - Historical Volatility Ratio w/ WR...", 4, true},
      {"   IB/NR- Inside Bar and Narrow Range...", 2, true},
      {"   IBNR/TC", 24, true},
      {"   NR - Narrow Range...", 3, true},
      {"Trend Reversal Set-ups ", 0, true},
      {"   WRR - Wide Range Reversal...", 5, true},
      {"   GI - Gilligan's Island (tm)...", 7, true},
      {"   LIZ - Lizards (tm)...", 8, true},
      {"   SOUP - Turtle Soup Plus One (tm)...", 9, true},
      {"   RD - Reversal Day", 38, true},
      {"   KRD - Key Reversal Day", 27, true},
      {"   OSRD - Outside Reversal Day", 29, true},
      {"   OSKRD -  Outside Key Reversal Day", 30, true},
      {"   SD - Signal Day", 34, true},
      {"   SBRD - Snap Back Reversal Day", 33, true},
      {"   RCD - Reversal Confirmation Day", 32, true},
      {"Trend Continuation Set--ups", 0, true},
      {"   GP - Gann Pullback...", 13, true},
      {"   GP/StochRSI REMOVED", 37, false},
      {"   180s (tm) - Trend Snap Back Reversal...", 10, true},
      {"   OSD/TC - Outside Day with Trend Continuation...", 11, true},
      {"   SLING - Slingshots (tm)...", 15, true},
      {"   EB - Expansion Breakout (tm)", 16, true},
      {"   EP - Expansion Pivots (tm)...", 17, true},
      {"   HVR/TBO - Historical volatility ratio with Trend Breakout...", 19, true},
      {"   80/20s - 80/20s (tm) Intraday Reversal", 26, false},
      {"Candles", 0, false},
      {"   %HLR - Percent High Low Range", 12, false},
      {"   W52 - Fifty-two Week High Low", 35, false},
      {"   Evening Star - Candle", 20, false},
      {"   Hammer - Candle", 22, false},
      {"   Hanging Man - Candle", 25, false},
      {"   Inverted Hammer - Candle", 23, false},
      {"   Morning Star - Candle", 28, false},
      {"   Shooting Star - Candle", 31, false},
      {"   HLR - High low reversal...", 6, false},
  };
  return items;
}

bool mnuAllStudiesClick(TQvChartBox& box, int tag, const QString& caption, QWidget* owner)
{
  // The formula study is made anew for each run and labelled from the caption; any other tag goes
  // to RunSetupsItem.
  if (tag == kFormulaStudyTag)
    return RunStudyOnBox(box, std::make_unique<TFormulaStudy>(), StudyLabelOfCaption(caption),
                         owner);
  return RunSetupsItem(box, tag, caption, owner);
}

void BuildSetupsMenu(QMenu* menu, std::function<TQvChartBox*()> activeBox, QWidget* owner,
                     TSetupsCommands commands)
{
  for (const TSetupsItem& item : SetupsItems()) {
    const QString caption = QString::fromLatin1(item.Caption);
    QAction* a = menu->addAction(caption);
    a->setVisible(item.Visible);
    a->setData(item.Tag);
    // The captions are tested before the tag, since these two rows also have tag 0 and would
    // otherwise end up as disabled headings.
    if (caption == QLatin1String(kTradeScanner)) {
      QObject::connect(a, &QAction::triggered, menu, commands.TradeScanner);
    } else if (caption == QLatin1String(kEraseStudy)) {
      QObject::connect(a, &QAction::triggered, menu, commands.EraseStudy);
    } else if (item.Tag != 0) {
      // activeBox is called at click time, so the study goes to the chart active then. For the row
      // "   NR - Narrow Range..." the stored tag 3 and that text reach RunSetupsItem, and StudyRan
      // is called if it returns true and a function was set.
      QObject::connect(a, &QAction::triggered, menu, [activeBox, owner, a, ran = commands.StudyRan] {
        if (TQvChartBox* box = activeBox())
          if (mnuAllStudiesClick(*box, a->data().toInt(), a->text(), owner) && ran)
            ran();
      });
    } else {
      a->setEnabled(false);  // a heading
    }
  }
}
