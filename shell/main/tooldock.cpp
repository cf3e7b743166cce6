/*
 * Holds the fixed table of dock rows and turns a row into its button. SetToolButtonMaker can put
 * another maker in place for a row name, which MakeToolDockButton then looks up.
 * RegisterLandedToolDialogs ties dialog keys, those of the rows among them, to functions that run
 * a modal dialog and report Ok, Cancel or Handled. PriceLineItems and PriceLineToolOfKind serve
 * the flyout and are joined by the kind number.
 */
#include "shell/main/tooldock.h"

#include <QAction>
#include <QHash>

#include "chart/box/chartbox.h"
#include "core/widgets/tooldockbutton.h"
#include "drawing/dialogs/tooldialogs.h"
#include "drawing/tools/counts/pricecountstool.h"
#include "drawing/tools/counts/pricetimecountsform.h"
#include "drawing/tools/datefileforms.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/tools/square/ptsquaretool.h"
#include "drawing/tools/text/barlabeloptionsform.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/tools/timetools.h"
#include "drawing/tools/tooldialogregistry.h"
#include "core/widgets/optiondialogplan.h"

namespace {

// Replacement makers by row name; a name without an entry leaves the row's own maker in force.
QHash<QString, TToolButtonMaker>& Makers()
{
  static QHash<QString, TToolButtonMaker> makers;
  return makers;
}

// One tool class serves two rows: "xcmdPTSquares" passes false and "BoxButton" passes true. The
// flag is captured by value, so each maker keeps its own.
TLineToolMaker Square(bool box)
{
  return [box](TChartView* v) { return std::make_unique<TPTSquareTool>(v, box); };
}

}  // namespace

const std::vector<TToolDockRow>& ToolDockRows()
{
  using C = TDockCommand;
  // The vector is built once and not changed afterwards, so dock actions may keep references and
  // pointers to its rows. The optional members come last: "xcmdRetAngles" ends in true for
  // KeepFibButtons, while the hidden rows need false, true to reach Hidden.
  static const std::vector<TToolDockRow> rows = {
      {"xcmdFibPrice", "End Of Wave Price", C::FibPrice, {}, nullptr, nullptr, nullptr},
      {"xcmdPctPrice", "% of Price", C::Tool, ToolMaker<TPricePctTool>(), "TfrmPctPrice", "PricePctRatios",
       "PPR"},
      {"xcmdPriceCounts", "Price counts", C::Tool, ToolMaker<TPriceCountsTool>(), "PriceCounts", "PriceCounts",
       "PC"},
      {"xcmdTimeCounts", "Time counts*", C::Tool, ToolMaker<TTimeCountsTool>(), "TimeCounts", "TDTimeCounts",
       "TDC"},
      {"xcmdFibTime2", "Fib time 2 dates", C::Tool, ToolMaker<TFibTime2Tool>(), "TfrmTratio2dates",
       "Time2Ratios", "F2R"},
      {"xcmdFibTime3", "Fib time 3 dates", C::Tool, ToolMaker<TFibTime3Tool>(), "TfrmTratio3dates",
       "Time3Ratios", "F3R"},
      {"xcmdPivotLabels", "Label pivots", C::PivotLabels, {}, nullptr, nullptr, nullptr},
      {"xcmdDates", "Date labels*", C::Tool, ToolMaker<TBarLabelsTool>(), "TfrmBarLabel", nullptr, nullptr},
      {"xcmdAddText", "Add text", C::AddText, {}, nullptr, nullptr, nullptr},
      {"xcmdArrow", "Default mouse mode", C::Arrow, {}, nullptr, nullptr, nullptr},
      {"CycleAccordionToolButton", "Cycle Accordion", C::Tool, ToolMaker<TCycleAccordionTool>(),
       "TCycleAccordionForm", nullptr, nullptr},
      {"PriceLineFlyoutButton", "O H L C P levels and Vertical lines", C::PriceLineFlyout, {}, nullptr,
       nullptr, nullptr},
      {"xcmdTrendLine", "Trend line*", C::Tool, ToolMaker<TTrendTool>(), "TfrmTrendLineType", nullptr,
       nullptr},
      {"xcmdParallelLine", "Parallel line*", C::Tool, ToolMaker<TParallelTool>(), "TfrmPLMethod", nullptr,
       nullptr},
      {"xcmdAndrewsLine", "Andrews line", C::Tool, ToolMaker<TAndrewsTool>(), "TfrmAndrewsOptions",
       "AndrewsOptions", "al"},
      {"xcmdBabsonLine", "Babson line", C::Tool, ToolMaker<TBabsonTool>(), "TfrmBabsonOptions",
       "BabsonOptions", "bl"},
      {"xcmdGannAngles", "Gann angles", C::Tool, ToolMaker<TGannAnglesTool>(), "TfrmGannAngles", "GannOptions",
       "ga"},
      {"xcmdPTSquares", "Price Time Squares*", C::Tool, Square(false), "TfrmPTSqOptions", nullptr, nullptr},
      {"xcmdRegressionLines", "Regression line*", C::Tool, ToolMaker<TRegressionLineTool>(), "TrlOptions",
       nullptr, nullptr},
      {"xcmdCrossHair", "Cross hairs", C::Crosshair, {}, nullptr, nullptr, nullptr},
      {"BoxButton", "Draw Box", C::Tool, Square(true), nullptr, nullptr, nullptr},
      {"xcmdRetAngles", "Range angles", C::Tool, ToolMaker<TRetAnglesTool>(), "TfrmRaoptions",
       "RetAngleRatios", "ra", true},
      {"cmdDateFileCounts", "Date counts", C::DateCounts, ToolMaker<TDateFileTool>(), "TDateFileCountsForm",
       nullptr, nullptr},
      {"EraserFlyoutButton", "Eraser tools", C::None, {}, nullptr, nullptr, nullptr, false, true},
      {"SpeedButton1", "", C::None, {}, nullptr, nullptr, nullptr, false, true},
      {"SpeedButton2", "", C::None, {}, nullptr, nullptr, nullptr, false, true},
  };
  return rows;
}

// A second maker for the same name replaces the first. Buttons already made are not touched, so
// the call has to come before the dock is built.
void SetToolButtonMaker(const QString& rowName, TToolButtonMaker maker)
{
  Makers().insert(rowName, std::move(maker));
}

// Tries three sources in turn: the maker set for the name or else the row's own, then a ratio-set
// button if the row has a set extension, then a plain button. A maker that returns null falls
// through to the next source, so the caller gets a button in every case.
TToolDockButton* MakeToolDockButton(const TToolDockRow& row, QWidget* parent)
{
  TToolButtonMaker maker = Makers().value(QString::fromLatin1(row.Name), row.Maker);
  TToolDockButton* b = maker ? maker(parent) : nullptr;
  if (!b && row.SetExtension) {
    // The ratio-set rows: a corner menu of saved sets; choosing one starts the tool.
    auto* set = new TSelectSetSpeedButton(parent);
    // The default action is read when a set is chosen, not here, because the caller assigns it
    // only after this function returns. Triggering it takes the same path as a click on the
    // button.
    QObject::connect(set, &TSelectSetSpeedButton::OnSelectionChange, set, [set] {
      if (QAction* a = set->defaultAction())
        a->trigger();
    });
    // After the row's right-press dialog the hint shows the set it left.
    QObject::connect(set, &TToolDockButton::RightPressed, set, [set] { set->RefreshSetName(); },
                     Qt::QueuedConnection);
    b = set;
  }
  if (!b)
    b = new TToolDockButton(parent);
  // The row's action carries the same object name, so a lookup by name must also ask for the type,
  // as findChild<QAction*> does.
  b->setObjectName(QString::fromLatin1(row.Name));
  return b;
}

// --- Right-press dialogs -------------------------------------------------------------

namespace {

// Any code other than Accepted counts as Cancel, a dialog closed by its window button included.
TToolDialogResult ResultOf(int code)
{
  return code == QDialog::Accepted ? TToolDialogResult::Ok : TToolDialogResult::Cancel;
}

}  // namespace

// Binds each key to a function that builds its dialog at the press, so nothing is created here.
// The caller acts on the result: Ok starts the tool, Cancel drops it, Handled means the dialog did
// all the work.
void RegisterLandedToolDialogs()
{
  for (const char* key :
       {"TfrmPctPrice", "TfrmTratio2dates", "TfrmTratio3dates", "TfrmTrendLineType", "TfrmPLMethod",
        "TfrmAndrewsOptions", "TfrmBabsonOptions", "TfrmGannAngles", "TfrmPTSqOptions", "TrlOptions",
        "TfrmRaoptions", "TfrmPriceRatioRet", "TfrmPriceRatioApp", "TfrmPriceRatioExp",
        "TFastFibTProjectionsForm", "TCycleAccordionForm"}) {
    const QString name = QString::fromLatin1(key);
    // A key of this list that already has a dialog keeps it; the four registrations after the loop
    // make no such test.
    if (!ToolButtonDialog(name))
      RegisterToolButtonDialog(name, [name](const TToolDialogCall& call) {
        // The dialog is built afresh for each press and destroyed when the function returns. If
        // none can be made for the name, the press counts as cancelled.
        std::unique_ptr<TOptionPlanDialog> dialog = CreateToolDialog(name, call.Owner);
        if (!dialog)
          return TToolDialogResult::Cancel;
        // Matches the Ret, App and Exp keys; the other dialogs of the list are not told about the
        // auto mode.
        if (name.startsWith(QLatin1String("TfrmPriceRatio")))
          dialog->SetAutoMode(call.AutoMode);
        return ResultOf(dialog->exec());
      });
  }
  RegisterToolButtonDialog(QStringLiteral("PriceCounts"), [](const TToolDialogCall& call) {
    TfrmPriceTimeCounts dialog(TfrmPriceTimeCounts::kPriceCounts, call.Owner);
    return ResultOf(dialog.exec());
  });
  RegisterToolButtonDialog(QStringLiteral("TimeCounts"), [](const TToolDialogCall& call) {
    // Without a box the test is false and the dialog opens for bar counts.
    const bool calendar = call.Box && call.Box->State().CalendarDays();
    TfrmPriceTimeCounts dialog(calendar ? TfrmPriceTimeCounts::kCalendarDayCounts
                                        : TfrmPriceTimeCounts::kBarCounts,
                               call.Owner);
    return ResultOf(dialog.exec());
  });
  RegisterToolButtonDialog(QStringLiteral("TDateFileCountsForm"), [](const TToolDialogCall& call) {
    TDateFileCountsForm dialog(call.Owner);
    return ResultOf(dialog.exec());
  });
  RegisterToolButtonDialog(QStringLiteral("TfrmBarLabel"), [](const TToolDialogCall& call) {
    // The constructor below reads the interval and the swings from the box, so this test must come
    // first.
    if (!call.Box || !call.Box->Chart())
      return TToolDialogResult::Cancel;
    TfrmBarLabelOptions dialog(call.Box->IntervalLetter(), call.Box->HasPrimarySwings(), call.Owner);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
      return TToolDialogResult::Ok;
    // Reached for a plain cancel and for the automatic result alike. The tool is cancelled before
    // any labelling starts.
    if (call.Cancel)
      call.Cancel();
    // The automatic labelling of the primary swings instead of the tool.
    if (result == TfrmBarLabelOptions::AutoResult && call.Box->HasPrimarySwings())
      call.Box->LabelSwings(dialog.LabelLows(), dialog.LabelHighs());
    // Handled keeps the caller from cancelling a second time or starting the label tool.
    return TToolDialogResult::Handled;
  });
}

// --- Price-line flyout -------------------------------------------------------------

const std::vector<TPriceLineItem>& PriceLineItems()
{
  // The last number is the kind handed to PriceLineToolOfKind: choosing "Vertical" gives 5 and so
  // TTimeLineTool.
  static const std::vector<TPriceLineItem> items = {
      {"Open", "OpenLineItem", 0},   {"High", "HighLineItem", 1},   {"Low", "LowLineItem", 2},
      {"Close", "CloseLineItem", 3}, {"Price", "PriceLineItem", 4}, {"Vertical", "VerticalLineItem", 5},
  };
  return items;
}

// Kinds 0 to 5 are the flyout's menu items; 6 to 12 also have tools but no item in PriceLineItems.
// Any other number gives an empty maker.
TLineToolMaker PriceLineToolOfKind(int kind)
{
  switch (kind) {
  case 0: return ToolMaker<TOpenLineTool>();
  case 1: return ToolMaker<THighLineTool>();
  case 2: return ToolMaker<TLowLineTool>();
  case 3: return ToolMaker<TCloseLineTool>();
  case 4: return ToolMaker<TPriceLineTool>();
  case 5: return ToolMaker<TTimeLineTool>();
  case 6: return ToolMaker<TTrendTool>();
  case 7: return ToolMaker<TParallelTool>();
  case 8: return ToolMaker<TAndrewsTool>();
  case 9: return ToolMaker<TBabsonTool>();
  case 10: return ToolMaker<TGannAnglesTool>();
  case 11: return ToolMaker<TRetAnglesTool>();
  case 12: return ToolMaker<TRegressionLineTool>();
  default: return {};
  }
}
