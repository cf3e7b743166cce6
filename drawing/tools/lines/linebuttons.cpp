#include "drawing/tools/lines/linebuttons.h"

#include <QAction>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/view/qvstate.h"
#include "core/log/messages.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/toolstart.h"

namespace {

using TMaker = std::function<std::unique_ptr<TLineTool>(TChartView*)>;

template <typename TTool>
TMaker Maker()
{
  return [](TChartView* view) { return std::make_unique<TTool>(view); };
}

}  // namespace

void AddLineToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare)
{
  if (!bar)
    return;
  struct TButton {
    const char* name;
    const char* text;
    TMaker make;
  };
  const TButton buttons[] = {
    {"xcmdTrendLine", "Trend line*", Maker<TTrendTool>()},
    {"xcmdParallelLine", "Parallel line*", Maker<TParallelTool>()},
    {"xcmdAndrewsLine", "Andrews", Maker<TAndrewsTool>()},
    {"xcmdBabsonLine", "Babson", Maker<TBabsonTool>()},
    {"xcmdGannAngles", "Gann Angles", Maker<TGannAnglesTool>()},
    {"xcmdRegressionLines", "Regression line*", Maker<TRegressionLineTool>()},
    {"xcmdRetAngles", "Range Angles", Maker<TRetAnglesTool>()},
  };
  for (const TButton& b : buttons) {
    QAction* action = bar->addAction(QString::fromLatin1(b.text));
    action->setObjectName(QString::fromLatin1(b.name));
    action->setToolTip(QString::fromLatin1(b.text));
    TMaker make = b.make;
    QObject::connect(action, &QAction::triggered, bar, [activeBox, prepare, make] {
      TQvChartBox* box = activeBox ? activeBox() : nullptr;
      if (!box || !box->Chart())
        return;
      if (prepare)
        prepare();
      StartLineTool(box, make(box->View()));
    });
  }
  // The eraser is started from the chart window's menus; its button stays hidden.
  QAction* eraser = bar->addAction(QStringLiteral("Eraser tools"));
  eraser->setObjectName(QStringLiteral("EraserFlyoutButton"));
  eraser->setVisible(false);
  QObject::connect(eraser, &QAction::triggered, bar, [activeBox, prepare] {
    TQvChartBox* box = activeBox ? activeBox() : nullptr;
    if (!box || !box->Chart())
      return;
    if (prepare)
      prepare();
    StartEraser(box, 0);
  });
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
