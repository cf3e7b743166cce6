/*
 * Offers free functions to create, open, query and print chart windows, so a caller can work
 * through a TChartChildWindow pointer without needing its class definition. Most forward straight
 * to the window or its chart box, and no state is kept here. An accepted dialog fills a request,
 * which OpenRequestInWindow can then hand to a window. Apart from ChartBoxOf, UseAutoSwings and
 * the two casts, functions taking a window use the pointer unchecked, so it must not be null.
 */
#include "shell/screen/chartwindowlink.h"

#include <QPainter>
#include <QRect>

#include "chart/box/chartbox.h"
#include "window/panes/panearea.h"
#include "window/chartchildwindow.h"
#include "window/openchartform.h"
#include "core/log/logform.h"
#include "shell/screen/screenmanager.h"
#include "timing/swings/swingsmanager.h"

TChartChildWindow* AsChartWindow(TQvMDIBaseForm* window)
{
  // Gives null for a null pointer and for a window of another class, so the result also serves as
  // a type test.
  return qobject_cast<TChartChildWindow*>(window);
}

TQvMDIBaseForm* AsBaseForm(TChartChildWindow* window) { return window; }

bool RunOpenChartDialog(QWidget* owner, TOpenChartRequest& request)
{
  TfrmOpenChart dialog(owner);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reset only after acceptance: a cancelled dialog leaves the caller's request as it was, and an
  // accepted one carries over no spread or template from earlier use.
  request = TOpenChartRequest{};
  if (dialog.MakeSpread()) {
    // The first file fills the request's ordinary chart fields, and only the second goes into
    // Spread together with the operator and factors.
    const TSpreadFile& first = dialog.SpreadFile1();
    const TSpreadFile& second = dialog.SpreadFile2();
    request.ChartNumber = first.ChartNo;
    request.Vendor = first.Vendor;
    request.Spread.IsSpread = true;
    request.Spread.Dir = second.Dir;
    request.Spread.File = second.File;
    request.Spread.ChartName = second.Name;
    request.Spread.Vendor = second.Vendor;
    request.Spread.Operation = dialog.SpreadOperator();
    request.Spread.Factor1 = dialog.Factor1();
    request.Spread.Factor2 = dialog.Factor2();
    request.Spread.Factor3 = dialog.Factor3();
  } else {
    request.ChartNumber = dialog.SelectedChartNo();
    request.Vendor = dialog.SelectedVendor();
  }
  request.ChartType = dialog.SelectedPeriod();
  if (dialog.UseTemplate())
    request.TemplateName = dialog.TemplateFile();
  return true;
}

bool OpenRequestInWindow(TChartChildWindow* window, const TOpenChartRequest& request, QString& reason)
{
  if (window->OpenChart(request))
    return true;
  // Written only on failure; after a success reason keeps whatever it held.
  reason = QStringLiteral("chart %1").arg(request.ChartNumber);
  return false;
}

TChartChildWindow* CreateChartWindow(QWidget* owner, TScreenManager* manager)
{
  auto* w = new TChartChildWindow(owner);
  w->SetScreenManager(manager);
  InstallTimeStudyPanes(*w);
  return w;
}

bool LoadChartWindowFromXml(TChartChildWindow* window, const pugi::xml_node& element,
                            bool connected, QString& reason)
{
  return window->LoadFromXml(element, connected, reason);
}

TQvChartBox* ChartBoxOf(const TChartChildWindow* window) { return window ? window->ChartBox() : nullptr; }

bool ChartWindowModified(const TChartChildWindow* window) { return window->IsModified(); }

bool ChartWindowSwingsUnsaved(const TChartChildWindow* window)
{
  // A window without a chart box or swings manager has nothing to save and counts as not unsaved.
  const TQvChartBox* box = window->ChartBox();
  const TSwingsManager* swings = box ? box->SwingsManager() : nullptr;
  return swings && (swings->PrimaryModified() || swings->ReferenceModified());
}

QString ChartWindowId(const TChartChildWindow* window) { return window->WindowId(); }
QString ChartWindowSymbol(const TChartChildWindow* window) { return window->SymbolText(); }
QString ChartWindowInterval(const TChartChildWindow* window) { return window->IntervalText(); }
bool ChartWindowTraining(const TChartChildWindow* window) { return window->InTrainingMode(); }
bool ChartWindowAutoUpdating(const TChartChildWindow* window) { return window->AutoUpdateOn(); }

bool ChartWindowCanSaveTemplate(const TChartChildWindow* window)
{
  const TQvChartBox* box = window->ChartBox();
  if (!box)
    return false;
  // One filled indicator slot is enough, so the search stops at the first.
  for (int slot = 0; slot < ciSlotCount; ++slot)
    if (box->IndicatorLayer(slot))
      return true;
  return false;
}

void RepaintChartWindow(TChartChildWindow* window) { window->RepaintChart(); }
void LayoutChartWindow(TChartChildWindow* window) { window->LayoutBoxes(); }
void SetChartWindowTopPanel(TChartChildWindow* window, bool visible) { window->SetTopPanelVisible(visible); }

bool PrintChartWindow(TChartChildWindow* window, QPainter& painter, const QRect& page)
{
  QWidget* client = window->Client();
  // The size tests also keep the scale below from dividing by zero.
  if (!client || !painter.isActive() || page.width() <= 0 || page.height() <= 0 ||
      client->width() <= 0 || client->height() <= 0)
    return false;
  // The window's client drawn through the painter, scaled to fill the page.
  const double scale = qMin(double(page.width()) / client->width(), double(page.height()) / client->height());
  // The smaller ratio keeps the proportions: an 800 by 600 client on a 1600 by 900 page has ratios
  // 2 and 1.5, so it is drawn at 1.5 as 1200 by 900, against the left edge. Save and restore give
  // the caller its painter back with its own transform.
  painter.save();
  // Moved before scaling so that the page corner counts in page units. The other way round, a
  // corner at 100, 50 would land at 150, 75 with a scale of 1.5.
  painter.translate(page.topLeft());
  painter.scale(scale, scale);
  // DrawChildren alone leaves out the client's own background but includes its child widgets.
  client->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.restore();
  return true;
}

void UseAutoSwings(TChartChildWindow* window, int32_t swingDefinition)
{
  if (window)
    window->UseAutoSwingsFrom(swingDefinition);
}

bool ChartWindowTakeLiveBar(TChartChildWindow* window, const QString& key, const TBar& bar, bool inProgress)
{
  return window->TakeLiveBar(key, bar, inProgress, false);
}

void ChartWindowAutoUpdate(TChartChildWindow* window) { window->AutoUpdate(); }
