/*
 * Carries out the eraser and parallel commands by installing a line tool as the box's current one,
 * or, for erase-all, by running a short-lived eraser here.
 */
#include "drawing/tools/lines/linebuttons.h"

#include <QAction>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/view/qvstate.h"
#include "core/log/messages.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/toolstart.h"

void StartEraser(TQvChartBox* box, int mode)
{
  if (!box || !box->Chart())
    return;
  if (mode != 2) {
    StartLineTool(box, std::make_unique<TEraseTool>(box->View(), mode));
    return;
  }
  // Freed before the question is asked, so answering No ends the running tool too.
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
