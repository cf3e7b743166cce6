/*
 * Writes a chart box to a workspace element and rebuilds the box from such an element. Saving
 * copies the box's settings and view into attributes of "chartbox" and lets the swings, lines,
 * cycles, bands and overlays append their own children. Loading runs in a fixed order: settings
 * first, then the chart is opened from those settings, then the child objects are read, because
 * they are placed on the bars of the opened chart. The visible range is written here but is left
 * to the caller to restore. Attribute names and defaults must stay in step between the two
 * functions.
 */
#include "window/chartboxelement.h"

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "shell/mdi/mdibaseform.h"
#include "drawing/lineset.h"
#include "timing/matrix/matrixcycles.h"
#include "timing/swings/swingsmanager.h"
#include "drawing/wavebands/wavebands.h"

namespace {

// No real chart reads more bars, nor has a price or factor beyond this.
constexpr int32_t kMaxBarsRead = 10'000'000;
constexpr double kMaxPrice = 1e9;

// A null character is written as empty text instead of a string that contains a zero character.
QString OneCharText(QChar c) { return c.isNull() ? QString() : QString(c); }

}  // namespace

// The box must have a view, a main line set and an overlay list, which are used unchecked. A chart
// is optional: without one the bar count and the first bar's date are written as 0.
void SaveChartBoxElement(const TQvChartBox& box, pugi::xml_node& parent)
{
  pugi::xml_node e = parent.append_child("chartbox");
  const TChartBoxSettings& s = box.Settings();
  const TChartView* view = box.View();
  const TChart* chart = box.Chart();
  XmlSetAttrInt(e, "firstVisibleBar", view->FirstVisibleBar());
  XmlSetAttrInt(e, "lastVisibleBar", view->LastVisibleBar());
  XmlSetAttrInt(e, "topMargin", view->TopMargin());
  XmlSetAttrInt(e, "bottomMargin", view->BottomMargin());
  XmlSetAttrBool(e, "grid", s.Grid);
  XmlSetAttrBool(e, "freezeScale", s.FreezeScale);
  // The frozen limits go out as text with three decimals, so 1.23456 is stored as 1.235. The exact
  // float is not kept.
  XmlSetAttrStr(e, "freezeScaleMin", QString::asprintf("%.3f", double(s.FrozenLow)));
  XmlSetAttrStr(e, "freezeScaleMax", QString::asprintf("%.3f", double(s.FrozenHigh)));
  XmlSetAttrBool(e, "live", s.Live);
  XmlSetAttrInt(e, "chartNumber", s.ChartNumber);
  // The interval letter of the box wins; a letter of 0 means it has none, and the stored chart
  // type is written instead.
  const char letter = box.IntervalLetter();
  XmlSetAttrStr(e, "chartType", letter ? QString(QLatin1Char(letter)) : OneCharText(s.ChartType));
  // Symbol and interval are what the loader needs to request the chart again; it refuses a live
  // element in which either is empty.
  if (s.Live) {
    XmlSetAttrStr(e, "symbol", box.SymbolText());
    XmlSetAttrStr(e, "interval", box.IntervalText());
    XmlSetAttrBool(e, "allSessions", box.AllSessions());
    XmlSetAttrInt(e, "dataFeed", chart ? chart->FeedKind() : 0);
  }
  // Bars are numbered from 1. The date of the first one is what the loader hands to OpenAtDate for
  // a stored chart, and 0.0 stands for a chart without bars.
  XmlSetAttrFloat(e, "firstBarF", chart && chart->BarCount() > 0 ? chart->Bar(1).Date : 0.0);
  XmlSetAttrInt(e, "barCount", chart ? chart->BarCount() : 0);
  XmlSetAttrBool(e, "requestByDays", s.RequestByDays);
  XmlSetAttrInt(e, "numberOfDays", s.NumberOfDays);
  XmlSetAttrBool(e, "isTraining", s.IsTraining);
  XmlSetAttrInt(e, "trainingLastBar", s.TrainingLastBar);
  XmlSetAttrBool(e, "isSpread", s.IsSpread);
  XmlSetAttrStr(e, "spreadDir", s.SpreadDir);
  XmlSetAttrStr(e, "spreadFile", s.SpreadFile);
  XmlSetAttrStr(e, "spreadChartName", s.SpreadChartName);
  XmlSetAttrStr(e, "spreadVendor", s.SpreadVendor);
  XmlSetAttrStr(e, "spreadOperation", OneCharText(s.SpreadOperation));
  XmlSetAttrFloat(e, "spreadFactor1", s.SpreadFactor1);
  XmlSetAttrFloat(e, "spreadFactor2", s.SpreadFactor2);
  XmlSetAttrFloat(e, "spreadFactor3", s.SpreadFactor3);
  const TSwingsManager* swings = box.SwingsManager();
  // The attribute records which kind of swings is in use; the swings themselves follow in a child
  // element. The loader needs the kind first, to choose the manager that reads the child.
  const bool manual = swings && swings->Kind() == TSwingsManager::kManualKind;
  XmlSetAttrStr(e, "swings", manual ? QStringLiteral("manual") : QStringLiteral("atr"));
  XmlSetAttrBool(e, "logScale", s.LogScale);

  pugi::xml_node g = e.append_child("gentick");
  XmlSetAttrBool(g, "isDay", s.GenTickIsDay);
  XmlSetAttrBool(g, "isEvening", s.GenTickIsEvening);
  XmlSetAttrBool(g, "isBarsPerDay", s.GenTickIsBarsPerDay);
  XmlSetAttrInt(g, "bars", s.GenTickBars);
  XmlSetAttrInt(g, "extendPct", s.GenTickExtendPct);
  if (swings)
    swings->SaveToXml(e);
  box.MainLineSet()->WriteElement(e);
  if (const TMatrixCycleManager* cycles = box.MatrixCycles())
    cycles->SaveToXml(e);
  if (const TWaveBands* bands = box.WaveBands())
    bands->WriteXml(e);
  box.ChartOverlays()->SaveToXml(e);
}

// Callers must go by the return value and not by the reason: after a live chart has opened, reason
// still holds its symbol. A false result can leave the box with part of the new settings, since
// they are stored as they are read.
bool LoadChartBoxElement(TQvChartBox& box, const pugi::xml_node& e, bool liveFeedConnected,
                         int32_t feedKind, QString& reason)
{
  reason.clear();
  TChartView* view = box.View();
  TChartBoxSettings& s = box.Settings();
  view->SetResetMargins(6, 3);
  // Margins are pixels of the chart box: no taller than the largest window.
  view->SetTopMargin(XmlAttrIntIn(e, "topMargin", 7, -kMaxWindowHeight, kMaxWindowHeight));
  view->SetBottomMargin(XmlAttrIntIn(e, "bottomMargin", 4, -kMaxWindowHeight, kMaxWindowHeight));
  s.Grid = XmlAttrBool(e, "grid", false);
  s.FreezeScale = XmlAttrBool(e, "freezeScale", false);
  s.FrozenLow = float(XmlAttrFloatIn(e, "freezeScaleMin", 0, -kMaxPrice, kMaxPrice));
  s.FrozenHigh = float(XmlAttrFloatIn(e, "freezeScaleMax", 0, -kMaxPrice, kMaxPrice));
  s.Live = XmlAttrBool(e, "live", false);
  QString symbol, interval;
  bool allSessions = false;
  if (s.Live) {
    symbol = XmlAttrStr(e, "symbol", QString());
    interval = XmlAttrStr(e, "interval", QString());
    allSessions = XmlAttrBool(e, "allSessions", false);
    if (symbol.isEmpty() || interval.isEmpty()) {
      reason = QStringLiteral("live chart without symbol or interval");
      return false;
    }
    // Set before the feed check, so that a missing connection is reported by symbol. The same text
    // remains as the reason if the live chart fails to open later.
    reason = symbol;
    if (!liveFeedConnected)
      return false;
  }

  s.ChartNumber = XmlAttrInt(e, "chartNumber", 0);
  // The type goes into the box before the chart is opened, because CreateLiveChart below is given
  // s.ChartType. A null character is turned into a blank, the same value as for a missing
  // attribute.
  const QChar type = XmlAttrChar(e, "chartType", QChar(' '));
  box.SetChartType(type.isNull() ? QChar(' ') : type);
  TDateTime firstBar = 0;
  // The presence of the attribute decides, not its value: a stored firstBarF of 0 is used as it
  // is. Without the attribute the date is read from "firstBar".
  if (e.attribute("firstBarF"))
    firstBar = XmlAttrFloat(e, "firstBarF", 0);
  else
    firstBar = XmlAttrDate(e, "firstBar", 0);
  int32_t barCount = XmlAttrIntIn(e, "barCount", 1, 1, kMaxBarsRead);
  // The global limit applies to live charts alone. With a limit of 2000, a live chart saved with
  // 5000 bars asks for 2000, and one saved with 800 still asks for 800.
  if (s.Live && QvGlobals.LimitLiveBarsOnLoad)
    barCount = std::min(barCount, QvGlobals.MaxBars);
  s.RequestByDays = XmlAttrBool(e, "requestByDays", false);
  s.NumberOfDays = XmlAttrIntIn(e, "numberOfDays", -1, -1, kMaxBarsRead);
  s.IsTraining = XmlAttrBool(e, "isTraining", false);
  s.TrainingLastBar = XmlAttrIntIn(e, "trainingLastBar", 0, 0, kMaxBarsRead);
  box.SetLogScale(XmlAttrBool(e, "logScale", false));
  s.IsSpread = XmlAttrBool(e, "isSpread", false);
  s.SpreadDir = XmlAttrStr(e, "spreadDir", QString());
  s.SpreadFile = XmlAttrStr(e, "spreadFile", QString());
  s.SpreadChartName = XmlAttrStr(e, "spreadChartName", QString());
  s.SpreadVendor = XmlAttrStr(e, "spreadVendor", QString());
  const QChar op = XmlAttrChar(e, "spreadOperation", QChar(' '));
  box.SetSpreadOperation(op.isNull() ? QChar(' ') : op);
  s.SpreadFactor1 = XmlAttrFloatIn(e, "spreadFactor1", 1, -kMaxPrice, kMaxPrice);
  s.SpreadFactor2 = XmlAttrFloatIn(e, "spreadFactor2", 1, -kMaxPrice, kMaxPrice);
  s.SpreadFactor3 = XmlAttrFloatIn(e, "spreadFactor3", 1, -kMaxPrice, kMaxPrice);
  // If there is no "gentick" child, pugixml returns a null node without attributes, and the
  // defaults given here apply.
  const pugi::xml_node g = e.child("gentick");
  s.GenTickIsDay = XmlAttrBool(g, "isDay", true);
  s.GenTickIsEvening = XmlAttrBool(g, "isEvening", false);
  s.GenTickIsBarsPerDay = XmlAttrBool(g, "isBarsPerDay", false);
  // Bars per day or minutes per bar: at most a day's minutes.
  s.GenTickBars = XmlAttrIntIn(g, "bars", 1, 1, 1440);
  s.GenTickExtendPct = XmlAttrIntIn(g, "extendPct", 90, 0, 255);

  // Nonzero means failure. The open calls below report success as 0.
  int result = -1;
  if (s.Live) {
    result = box.CreateLiveChart(symbol, interval, allSessions, feedKind, s.RequestByDays,
                                 s.NumberOfDays, barCount, s.ChartType);
  } else if (s.IsTraining) {
    // A training chart reopens on its own bars, cut off within them.
    const int32_t cutoff = s.TrainingLastBar;
    // The cutoff was copied beforehand, so ReloadTo gets the file's value even if opening changes
    // the setting. A cutoff of 500 that leaves 300 loaded bars is lowered to 300 by the check that
    // follows.
    result = box.OpenAtDate(firstBar);
    if (result == 0 && cutoff > 0)
      result = box.ReloadTo(cutoff);
    // A cutoff of none (0) trains from the last loaded bar.
    if (result == 0 && box.Chart() && (s.TrainingLastBar <= 0 || s.TrainingLastBar > box.Chart()->BarCount()))
      s.TrainingLastBar = box.Chart()->BarCount();
  } else {
    result = box.OpenAtDate(firstBar);
  }
  if (result != 0 || !box.Chart()) {
    // A live chart keeps its symbol as the reason; other charts are named by number.
    if (!s.Live || reason.isEmpty())
      reason = QStringLiteral("chart %1 cannot be opened").arg(s.ChartNumber);
    // A half-opened chart is closed, so the box is not left showing it after a failed load.
    box.CloseChart();
    return false;
  }

  // "atr" (the default) gives automatic swings, anything else manual ones.
  if (XmlAttrStr(e, "swings", QStringLiteral("atr")) == QStringLiteral("atr"))
    box.UseAtrSwings();
  else
    box.UseManualSwings();
  // Fetched after the kind was chosen above, because the saved swings must be read by the manager
  // now in use.
  if (TSwingsManager* swings = box.SwingsManager()) {
    if (const pugi::xml_node element = e.child("swings"))
      swings->LoadFromXml(element);
    box.MarkLastSwing();
  }
  if (const pugi::xml_node lines = e.child("lineSet")) {
    TLineSet* set = box.MainLineSet();
    // Reading adds to the set, so whatever it held before has to go first.
    set->Clear();
    // Objects outside the loaded bars stay in the file, not on the chart.
    set->ReadElementHoldingOutside(lines);
    if (set->RefusedDeepSets() > 0)
      LogWarning(QStringLiteral("%1 chart object sets nested more than %2 deep were left out")
                     .arg(set->RefusedDeepSets())
                     .arg(kMaxLineSetDepth));
  }
  if (TMatrixCycleManager* cycles = box.MatrixCycles())
    cycles->LoadFromXml(e.child("MatrixCycles"));
  if (const pugi::xml_node bands = e.child("waveBands"); bands && box.WaveBands())
    box.WaveBands()->ReadXml(bands);
  // Old overlays go even if the element has none to load. The main chart is set before the new
  // ones are read, so that they are loaded against the chart just opened.
  box.ChartOverlays()->Clear();
  box.ChartOverlays()->SetMainChart(box.Chart());
  if (const pugi::xml_node overlays = e.child("chartOverlays"))
    box.ChartOverlays()->LoadFromXml(overlays);
  box.Invalidate();
  return true;
}
