#include "drawing/tools/text/texttoolstart.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/chartwindowhost.h"
#include "drawing/tools/text/barlabeloptionsform.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/tools/toolstart.h"


void AddTextToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare, std::function<void()> cancel)
{
  if (!bar)
    return;
  QAction* labels =
      AddToolButton(bar, "DateLabelsTool", "Date labels", activeBox, prepare, ToolMaker<TBarLabelsTool>());
  if (QWidget* button = bar->widgetForAction(labels)) {
    QPointer<QToolBar> owner(bar);
    InstallRightPress(button, [activeBox, prepare, cancel, owner] {
      RunBarLabelOptions(activeBox ? activeBox() : nullptr, owner ? owner->window() : nullptr,
                         prepare, cancel);
    });
  }

  QAction* cutoff = bar->addAction(QStringLiteral("Training mode - choose cutoff bar"));
  cutoff->setObjectName(QStringLiteral("TrainingModeCutoffButton"));
  QObject::connect(cutoff, &QAction::triggered, bar, [activeBox, prepare] {
    TQvChartBox* box = activeBox ? activeBox() : nullptr;
    TChartWindowHost* host = box ? box->WindowHost() : nullptr;
    if (!host || !host->InTrainingMode())
      return;
    if (prepare)
      prepare();
    StartTrainingCutoffTool(box);
  });
}

void StartTrainingCutoffTool(TQvChartBox* box)
{
  if (!box || !box->Chart() || !box->WindowHost())
    return;
  auto tool = std::make_unique<TTrainingModeCutoffTool>(box->View());
  QPointer<TQvChartBox> target(box);
  tool->OnPicked = [target](int32_t bar) {
    if (target && target->WindowHost())
      target->WindowHost()->TakeTrainingCutoff(bar);
  };
  StartLineTool(box, std::move(tool));
}
