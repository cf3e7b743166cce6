/*
 * Connects the main window's price projection commands to the floating palette and to the list
 * form of the active chart. Each action runs the optional prepare callback, then finds or makes
 * the palette and lets it show a layout or start a tool. The palette and the forms are found again
 * by object name among their parent's children, so no separate pointers are kept. The active chart
 * is asked for at the moment of use, which lets one palette serve whichever chart is in front.
 */
#include "drawing/dialogs/fibpricecommands.h"

#include <QAction>
#include <QMdiArea>
#include <QWidget>

#include "chart/box/chartbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/chartwindowhost.h"
#include "core/widgets/rollbar.h"
#include "core/data/chart.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/tools/toolstart.h"
#include "timing/dialogs/newnameform.h"

TCPPGridForm* CppGridFormOf(TQvChartBox* box)
{
  if (!box)
    return nullptr;
  if (auto* form = box->findChild<TCPPGridForm*>(QStringLiteral("TCPPGridForm")))
    return form;
  const TChart* chart = box->Chart();
  auto* form = new TCPPGridForm(box->View(), box->CppBox(), chart ? chart->GetName() : QString(),
                                box->Settings().ChartNumber, box);
  // The lookup above relies on this name; without it each call would make another form.
  form->setObjectName(QStringLiteral("TCPPGridForm"));
  const int32_t chartNo = box->Settings().ChartNumber;
  // The chart number is copied when the form is made. The name goes in as the suggestion and is
  // replaced only when the dialog is accepted.
  form->AskName = [form, chartNo](QString& name) {
    TfrmNewName dialog(form);
    dialog.SetupCppHistogram(chartNo, 3, name);  // 3: custom price projection
    if (dialog.exec() != QDialog::Accepted)
      return false;
    name = dialog.NewName();
    return true;
  };
  return form;
}

TfrmFibPrice* FibPricePalette(QWidget* mainWindow, std::function<TQvChartBox*()> activeBox)
{
  // An existing palette is returned as it is, so the activeBox passed on later calls has no
  // effect.
  if (auto* p = mainWindow->findChild<TfrmFibPrice*>(QStringLiteral("TfrmFibPrice")))
    return p;
  auto* palette = new TfrmFibPrice(mainWindow);
  palette->setObjectName(QStringLiteral("TfrmFibPrice"));
  palette->ActiveBox = activeBox;
  // Asking for the grid can create it, because CppGridFormOf makes the form on first use.
  palette->ActiveGrid = [activeBox] { return CppGridFormOf(activeBox ? activeBox() : nullptr); };
  palette->ShowCppStrip = [activeBox] { ShowCppBoxOf(activeBox ? activeBox() : nullptr); };
  return palette;
}

void ShowCppBoxOf(TQvChartBox* box)
{
  if (TChartWindowHost* host = box ? box->WindowHost() : nullptr)
    host->ShowCppStrip();
}

void PlaceFibPricePalette(TfrmFibPrice* palette)
{
  QWidget* main = palette->parentWidget();
  QWidget* client = main ? main->findChild<QMdiArea*>() : nullptr;
  if (!client)
    client = main;
  // The palette is a top-level tool window and is placed in screen coordinates, so the client
  // area's corner is mapped first. Without an MDI area the main window itself serves, and without
  // a parent the screen origin.
  palette->move(client ? client->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0));
  if (palette->RollBar()->IsRolledUp())
    palette->RollBar()->ToggleRollUp();
}

void ShowCppPaletteOf(TfrmFibPrice* palette, bool start)
{
  PlaceFibPricePalette(palette);
  // StartCpp may return early when the user cancels the question about unsaved rows; the palette
  // is shown all the same.
  if (start)
    palette->StartCpp();
  else
    palette->ShowCppLayout();
  palette->show();
  palette->raise();
}

QList<QAction*> AddFibPriceActions(QWidget* mainWindow, std::function<TQvChartBox*()> activeBox,
                                   std::function<bool()> autoMode,
                                   std::function<void(const QString&)> prepare)
{
  QList<QAction*> out;
  auto add = [&](const QString& text, std::function<void(TfrmFibPrice*)> run) {
    auto* a = new QAction(text, mainWindow);
    a->setObjectName(text);
    // Everything is captured by value because the handler runs long after this function has
    // returned. Using the main window as context drops the connection when that window is
    // destroyed.
    QObject::connect(a, &QAction::triggered, mainWindow, [=] {
      if (prepare)
        prepare(text);
      run(FibPricePalette(mainWindow, activeBox));
    });
    mainWindow->addAction(a);
    out << a;
  };
  add(QStringLiteral("End Of Wave Price"), [](TfrmFibPrice* p) {
    PlaceFibPricePalette(p);
    p->ShowEowLayout();
    p->show();
    p->raise();
  });
  const struct {
    const char* text;
    int kind;
    bool up;
  } tools[] = {{"Ret Up", TFibPriceTool::kRet, true}, {"Ret Dn", TFibPriceTool::kRet, false},
               {"App Up", TFibPriceTool::kApp, true}, {"App Dn", TFibPriceTool::kApp, false},
               {"Exp Up", TFibPriceTool::kExp, true}, {"Exp Dn", TFibPriceTool::kExp, false}};
  for (const auto& t : tools) {
    // Copied out of the loop, since t refers to a local array that is gone by the time the command
    // runs.
    const int kind = t.kind;
    const bool up = t.up;
    add(QString::fromLatin1(t.text), [=](TfrmFibPrice* p) {
      // The palette may never have been shown, so the stored colours are read before the tool
      // takes them.
      p->LoadSettings();
      // The "Auto" switch is read when the command runs, not when the action is made. With it on,
      // "Ret Up" starts in auto mode while "Exp Up" still passes false.
      p->StartFibTool(kind, up, kind != TFibPriceTool::kExp && autoMode && autoMode());
    });
  }
  add(QStringLiteral("ShowCppPalette"), [](TfrmFibPrice* p) { ShowCppPaletteOf(p, true); });
  return out;
}
