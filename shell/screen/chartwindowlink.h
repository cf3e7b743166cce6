#pragma once
// What the screen manager and the main window ask of child windows, in one
// place: creating chart windows and the calls they answer.

#include <QChar>
#include <QString>
#include <cstdint>
#include <pugixml.hpp>

class QPainter;
class QPrinter;
class QRect;
class QWidget;
class TBar;
class TChart;
class TChartChildWindow;
class TQvChartBox;
class TQvMDIBaseForm;
class TScreenManager;
struct TOpenChartRequest;

// The chart window of a child, or null for any other kind of child.
TChartChildWindow* AsChartWindow(TQvMDIBaseForm* window);
TQvMDIBaseForm* AsBaseForm(TChartChildWindow* window);

// The open-chart dialog; false when cancelled, else the request it made.
bool RunOpenChartDialog(QWidget* owner, TOpenChartRequest& request);
bool OpenRequestInWindow(TChartChildWindow* window, const TOpenChartRequest& request, QString& reason);
TChartChildWindow* CreateChartWindow(QWidget* owner, TScreenManager* manager);
bool LoadChartWindowFromXml(TChartChildWindow* window, const pugi::xml_node& element,
                            bool connected, QString& reason);

TQvChartBox* ChartBoxOf(const TChartChildWindow* window);
bool ChartWindowModified(const TChartChildWindow* window);
bool ChartWindowSwingsUnsaved(const TChartChildWindow* window);
QString ChartWindowId(const TChartChildWindow* window);
QString ChartWindowSymbol(const TChartChildWindow* window);
QString ChartWindowInterval(const TChartChildWindow* window);
bool ChartWindowTraining(const TChartChildWindow* window);
bool ChartWindowAutoUpdating(const TChartChildWindow* window);
bool ChartWindowCanSaveTemplate(const TChartChildWindow* window);
void RepaintChartWindow(TChartChildWindow* window);
void LayoutChartWindow(TChartChildWindow* window);
void SetChartWindowTopPanel(TChartChildWindow* window, bool visible);
// Paints the chart into the page rectangle of a started print job.
bool PrintChartWindow(TChartChildWindow* window, QPainter& painter, const QRect& page);
// Saves a chart window into a workspace element; marks it unmodified.
void UseAutoSwings(TChartChildWindow* window, int32_t swingDefinition);

// Live bars and reloads: a shared bar handed to the window (new-bar mode off),
// one auto-update pass.
bool ChartWindowTakeLiveBar(TChartChildWindow* window, const QString& key, const TBar& bar, bool inProgress);
void ChartWindowAutoUpdate(TChartChildWindow* window);
