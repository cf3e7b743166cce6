/*
 * Forwards questions and requests about a chart view to functions held in one process-wide table,
 * so that callers need not know the view class. The wrappers fetch the table anew on each call, so
 * a function installed later takes effect at once. Questions that return a value go through Ask,
 * which supplies a neutral answer when the view is null or the entry is empty; requests go through
 * Tell, which then does nothing.
 */
#include "drawing/viewcalls.h"

TViewCalls& ViewCalls()
{
  static TViewCalls calls;
  return calls;
}

namespace {

template <typename R, typename F, typename... A>
R Ask(const F& f, const TChartView* view, R none, A... args)
{
  // The entry is tested too, because calling an empty std::function throws std::bad_function_call.
  if (!view || !f)
    return none;
  return f(view, args...);
}

template <typename F, typename... A>
void Tell(const F& f, const TChartView* view, A... args)
{
  if (view && f)
    f(view, args...);
}

}  // namespace

int32_t ViewBarCount(const TChartView* v) { return Ask<int32_t>(ViewCalls().BarCount, v, 0); }
int32_t ViewSlotCount(const TChartView* v) { return Ask<int32_t>(ViewCalls().SlotCount, v, 0); }
TDateTime ViewBarDate(const TChartView* v, int32_t bar)
{
  return Ask<TDateTime>(ViewCalls().BarDate, v, 0.0, bar);
}
int32_t ViewBarOfDate(const TChartView* v, TDateTime date)
{
  return Ask<int32_t>(ViewCalls().BarOfDate, v, 0, date);
}
int32_t ViewBarNearDate(const TChartView* v, TDateTime date)
{
  return Ask<int32_t>(ViewCalls().BarNearDate, v, 0, date);
}
TDateTime ViewDateAtX(const TChartView* v, int32_t x)
{
  return Ask<TDateTime>(ViewCalls().DateAtX, v, 0.0, x);
}
float ViewPriceAtY(const TChartView* v, int32_t y)
{
  return Ask<float>(ViewCalls().PriceAtY, v, 0.0f, y);
}
int32_t ViewXOfDate(const TChartView* v, TDateTime date)
{
  return Ask<int32_t>(ViewCalls().XOfDate, v, 0, date);
}
int32_t ViewYOfPrice(const TChartView* v, float price)
{
  return Ask<int32_t>(ViewCalls().YOfPrice, v, 0, price);
}
// Makes the checks of Ask by hand: Ask takes its arguments by value, so a date written by the call
// would end up in a copy. date keeps its old value when the view or the entry is missing.
bool ViewPrimarySwingDateNearBar(const TChartView* v, int32_t bar, TDateTime& date)
{
  if (!v || !ViewCalls().PrimarySwingDateNearBar)
    return false;
  return ViewCalls().PrimarySwingDateNearBar(v, bar, date);
}
TLineSet* ViewUserLineSet(const TChartView* v)
{
  return Ask<TLineSet*>(ViewCalls().UserLineSet, v, nullptr);
}
void ViewRepaint(const TChartView* v) { Tell(ViewCalls().Repaint, v); }
void ViewUpdateOverlay(const TChartView* v) { Tell(ViewCalls().UpdateOverlay, v); }
void ViewSetMouseMode(const TChartView* v, int mode) { Tell(ViewCalls().SetMouseMode, v, mode); }
void ViewSetCursor(const TChartView* v, int id) { Tell(ViewCalls().SetCursor, v, id); }
void ViewPushUndo(const TChartView* v) { Tell(ViewCalls().PushUndo, v); }
