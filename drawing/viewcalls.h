#pragma once
// What chart objects, drawing tools and analyses ask of the chart view they
// belong to. The chart view installs its own answers once at start-up; until it
// does, and for a null view, every conversion answers 0 and every request does
// nothing, as the view's own conversions do on error.

#include <cstdint>
#include <functional>

#include "core/datetime.h"

class TChartView;
class TLineSet;

struct TViewCalls {
  // Bars of the view's chart: real bars, and real plus future bars.
  std::function<int32_t(const TChartView*)> BarCount;
  std::function<int32_t(const TChartView*)> SlotCount;
  // Date of a bar number (1-based, future bars included).
  std::function<TDateTime(const TChartView*, int32_t)> BarDate;
  // The chart's bar number at a date, and the bar nearest a date.
  std::function<int32_t(const TChartView*, TDateTime)> BarOfDate;
  std::function<int32_t(const TChartView*, TDateTime)> BarNearDate;
  // Pixel conversions of the price chart.
  std::function<TDateTime(const TChartView*, int32_t)> DateAtX;
  std::function<float(const TChartView*, int32_t)> PriceAtY;
  // Pixel column of a date: the date itself in calendar-day mode, else its bar.
  std::function<int32_t(const TChartView*, TDateTime)> XOfDate;
  std::function<int32_t(const TChartView*, float)> YOfPrice;
  // Date of the primary swing nearest in date to a bar; false without swings.
  std::function<bool(const TChartView*, int32_t, TDateTime&)> PrimarySwingDateNearBar;
  // The chart box's set of user objects.
  std::function<TLineSet*(const TChartView*)> UserLineSet;
  // Repaint the chart box; repaint only its overlay (rubber bands).
  std::function<void(const TChartView*)> Repaint;
  std::function<void(const TChartView*)> UpdateOverlay;
  // Mouse mode and cursor of the chart box; an undo snapshot of its window.
  std::function<void(const TChartView*, int)> SetMouseMode;
  std::function<void(const TChartView*, int)> SetCursor;
  std::function<void(const TChartView*)> PushUndo;
};

// The installed calls; a member left empty behaves as described above.
TViewCalls& ViewCalls();

// Null-safe wrappers used by the drawing and analysis classes.
int32_t ViewBarCount(const TChartView* view);
int32_t ViewSlotCount(const TChartView* view);
TDateTime ViewBarDate(const TChartView* view, int32_t bar);
int32_t ViewBarOfDate(const TChartView* view, TDateTime date);
int32_t ViewBarNearDate(const TChartView* view, TDateTime date);
TDateTime ViewDateAtX(const TChartView* view, int32_t x);
float ViewPriceAtY(const TChartView* view, int32_t y);
int32_t ViewXOfDate(const TChartView* view, TDateTime date);
int32_t ViewYOfPrice(const TChartView* view, float price);
bool ViewPrimarySwingDateNearBar(const TChartView* view, int32_t bar, TDateTime& date);
TLineSet* ViewUserLineSet(const TChartView* view);
void ViewRepaint(const TChartView* view);
void ViewUpdateOverlay(const TChartView* view);
void ViewSetMouseMode(const TChartView* view, int mode);
void ViewSetCursor(const TChartView* view, int cursorId);
void ViewPushUndo(const TChartView* view);
