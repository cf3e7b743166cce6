#include "drawing/tools/lines/linebuttons.h"

#include <QAction>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/view/qvstate.h"
#include "core/log/messages.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/toolstart.h"

void AddLineToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare)
{
  if (!bar)
    return;
  AddToolButtons(bar,
                 {
                   {"xcmdTrendLine", "Trend line*", ToolMaker<TTrendTool>()},
                   {"xcmdParallelLine", "Parallel line*", ToolMaker<TParallelTool>()},
                   {"xcmdAndrewsLine", "Andrews", ToolMaker<TAndrewsTool>(), "al", "AndrewsOptions"},
                   {"xcmdBabsonLine", "Babson", ToolMaker<TBabsonTool>(), "bl", "BabsonOptions"},
                   {"xcmdGannAngles", "Gann Angles", ToolMaker<TGannAnglesTool>(), "ga", "GannOptions"},
                   {"xcmdRegressionLines", "Regression line*", ToolMaker<TRegressionLineTool>()},
                   {"xcmdRetAngles", "Range Angles", ToolMaker<TRetAnglesTool>(), "ra", "RetAngleRatios"},
                 },
                 activeBox, prepare);
  // The eraser is started from the chart window's menus; its button stays hidden.
  AddToolButton(bar, "EraserFlyoutButton", "Eraser tools", activeBox, prepare, [](TChartView* view) {
    return std::make_unique<TEraseTool>(view, 0);
  })->setVisible(false);
}

void StartEraser(TQvChartBox* box, int mode)
{
  if (!box || !box->Chart())
    return;
  if (mode != 2) {
    StartLineTool(box, std::make_unique<TEraseTool>(box->View(), mode));
    return;
  }
  FreeCurrentLineTool();
  if (MessageDialog(QStringLiteral("Do you want to erase ALL lines, labels and text now?"), mbYes | mbNo) ==
      mrYes) {
    TEraseTool eraser(box->View(), 2);
    eraser.EraseAll();
  }
  box->State().SetMouseMode(mmDefault);
  box->unsetCursor();
  box->Invalidate();
}

void StartParallelTool(TQvChartBox* box, const TLine& line)
{
  if (!box || !box->Chart())
    return;
  StartLineTool(box, std::make_unique<TParallelTool>(box->View(), line));
}
