/*
 * Starts the cut-off pick for a chart box and passes the picked bar on to the box's window host.
 */
#include "drawing/tools/text/texttoolstart.h"

#include <QPointer>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/chartwindowhost.h"
#include "drawing/tools/text/barlabeloptionsform.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/tools/toolstart.h"

void StartTrainingCutoffTool(TQvChartBox* box)
{
  if (!box || !box->Chart() || !box->WindowHost())
    return;
  auto tool = std::make_unique<TTrainingModeCutoffTool>(box->View());
  // The box may be gone by the time of the click; QPointer turns null then.
  QPointer<TQvChartBox> target(box);
  tool->OnPicked = [target](int32_t bar) {
    if (target && target->WindowHost())
      target->WindowHost()->TakeTrainingCutoff(bar);
  };
  StartLineTool(box, std::move(tool));
}
