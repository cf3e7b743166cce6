#include "shell/screen/chartwindowlink.h"

#include <QInputDialog>
#include <QPainter>
#include <QRect>

#include "chart/box/chartbox.h"
#include "chart/window/chartchildwindow.h"
#include "core/files/directories.h"
#include "core/log/logform.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "shell/screen/screenmanager.h"

TChartChildWindow* AsChartWindow(TQvMDIBaseForm* window)
{
  return qobject_cast<TChartChildWindow*>(window);
}

TQvMDIBaseForm* AsBaseForm(TChartChildWindow* window) { return window; }

bool RunOpenChartDialog(QWidget* owner, int32_t& chartNumber, QChar& period, QString& templatePath)
{
  // The chart records by name.
  QStringList names;
  std::vector<std::pair<int32_t, QChar>> keys;
  try {
    TDbSession session(GetDbDir());
    if (!OpenStoreTable(session, kChartsTable))
      return false;
    TDataSet ds(session, kChartsTable);
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      names << ds.AsString(QStringLiteral("Name"));
      const QString type = ds.AsString(QStringLiteral("Type"));
      keys.push_back({ds.AsInteger(QStringLiteral("ChartNo")), type.isEmpty() ? QChar('D') : type.at(0)});
    }
  } catch (const EDataSetError& e) {
    TLogForm::LogError(e.Message());
    return false;
  }
  if (names.isEmpty())
    return false;
  bool ok = false;
  const QString chosen = QInputDialog::getItem(owner, QStringLiteral("Load a Data File"),
                                               QStringLiteral("Chart"), names, 0, false, &ok);
  if (!ok)
    return false;
  const int i = int(names.indexOf(chosen));
  if (i < 0)
    return false;
  chartNumber = keys[size_t(i)].first;
  period = keys[size_t(i)].second;
  templatePath.clear();
  return true;
}

TChartChildWindow* CreateChartWindow(QWidget* owner, TScreenManager* manager)
{
  auto* w = new TChartChildWindow(owner);
  w->SetScreenManager(manager);
  return w;
}

bool OpenChartInWindow(TChartChildWindow* window, int32_t chartNumber, QChar period,
                       const QString& templatePath, QString& reason)
{
  TOpenChartRequest request;
  request.ChartNumber = chartNumber;
  request.ChartType = period;
  request.TemplateName = templatePath;
  if (window->OpenChart(request))
    return true;
  reason = QStringLiteral("chart %1").arg(chartNumber);
  return false;
}

bool LoadChartWindowFromXml(TChartChildWindow* window, const pugi::xml_node& element,
                            bool connected, QString& reason)
{
  return window->LoadFromXml(element, connected, reason);
}

TQvChartBox* ChartBoxOf(const TChartChildWindow* window) { return window ? window->ChartBox() : nullptr; }

bool ChartWindowModified(const TChartChildWindow* window) { return window->IsModified(); }

// Swing files are not kept by chart windows yet.
bool ChartWindowSwingsUnsaved(const TChartChildWindow*) { return false; }

QString ChartWindowId(const TChartChildWindow* window) { return window->WindowId(); }
QString ChartWindowSymbol(const TChartChildWindow* window) { return window->SymbolText(); }
QString ChartWindowInterval(const TChartChildWindow* window) { return window->IntervalText(); }
bool ChartWindowTraining(const TChartChildWindow* window) { return window->InTrainingMode(); }
bool ChartWindowAutoUpdating(const TChartChildWindow* window) { return window->AutoUpdate(); }

bool ChartWindowCanSaveTemplate(const TChartChildWindow* window)
{
  const TQvChartBox* box = window->ChartBox();
  if (!box)
    return false;
  for (int slot = 0; slot < ciSlotCount; ++slot)
    if (box->Indicator(slot))
      return true;
  return false;
}

void RepaintChartWindow(TChartChildWindow* window) { window->RepaintChart(); }
void LayoutChartWindow(TChartChildWindow* window) { window->LayoutBoxes(); }
void SetChartWindowTopPanel(TChartChildWindow* window, bool visible) { window->SetTopPanelVisible(visible); }

bool PrintChartWindow(TChartChildWindow* window, QPainter& painter, const QRect& page)
{
  QWidget* client = window->Client();
  if (!client || !painter.isActive() || page.width() <= 0 || page.height() <= 0 ||
      client->width() <= 0 || client->height() <= 0)
    return false;
  // The window's client drawn through the painter, scaled to fill the page.
  const double scale = qMin(double(page.width()) / client->width(), double(page.height()) / client->height());
  painter.save();
  painter.translate(page.topLeft());
  painter.scale(scale, scale);
  client->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.restore();
  return true;
}

void UseAutoSwings(TChartChildWindow*, int32_t swingDefinition)
{
  TLogForm::LogWarning(QStringLiteral("Automatic swings of degree %1 are not available.").arg(swingDefinition));
}
