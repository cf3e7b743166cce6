/*
 * Changes, queries and stores the display flags of a chart. Alternatives such as the bar type or
 * the day axis occupy runs of neighbouring bits, and their setters go through SetInGroup, which
 * leaves one bit of the run set; independent switches are set and cleared directly. LoadFromXml
 * applies stored values through the same setters, so it keeps that rule. A new object has no bit
 * set, so a group has no choice until Reset, a load or a setter makes one.
 */
#include "chart/view/qvstate.h"

#include "core/files/xmlattr.h"

uint8_t MouseModeAfterToolRelease(uint8_t mode)
{
  switch (mode) {
  case mmPickCompareSwings:
  case mmPickTimeBetweenDates:
  case mmPickFuturePastDates:
    return mode;
  default:
    return mmDefault;
  }
}

bool TQvState::Has(int element) const
{
  // The range is tested before the shift, because shifting a 32-bit value by a negative count or
  // by 32 and more is undefined.
  return element >= 0 && element < 32 && (flags_ >> element) & 1u;
}

bool TQvState::SetInGroup(int first, int last, int n, bool reportSame)
{
  if (n < first || n > last)
    return false;
  if (Has(n) && reportSame)
    return false;
  // The whole run is cleared before n is set, so one alternative stays on: with 2 set, choosing 4
  // in the group 0-4 clears bits 0 to 4 and then sets bit 4.
  for (int e = first; e <= last; ++e)
    Exclude(e);
  Include(n);
  return true;
}

void TQvState::Reset(bool intraday)
{
  SetBarType(intraday ? qsColorByPeriod : qsOHLC);
  SetDayAxis(qsBarsAxis);
  SetBarsVisible(qsBarsShown);
  Exclude(qsDayProjection);
  Exclude(qsDailyPivots);
  Include(qsPanesTabbed);
}

bool TQvState::SetBarType(int n) { return SetInGroup(qsCandles, qsColorByPeriod, n, true); }
bool TQvState::SetBarsVisible(int n) { return SetInGroup(qsBarsHidden, qsBarsShown, n, true); }
bool TQvState::SetSwingsVisible(int n)
{
  return SetInGroup(qsSwingsHidden, qsSwingsShown, n, true);
}
bool TQvState::SetMarkerVisible(int n)
{
  return SetInGroup(qsMarkerHidden, qsMarkerShown, n, false);
}
bool TQvState::SetDayAxis(int n) { return SetInGroup(qsCalendarDays, qsBarsAxis, n, true); }

bool TQvState::SetZoomed()
{
  if (Zoomed())
    return false;
  Include(qsZoomed);
  return true;
}

bool TQvState::ClearZoomed()
{
  if (!Zoomed())
    return false;
  Exclude(qsZoomed);
  return true;
}

bool TQvState::ShowDayProjection()
{
  if (DayProjectionShown())
    return false;
  Include(qsDayProjection);
  return true;
}

bool TQvState::HideDayProjection()
{
  Exclude(qsDayProjection);
  return true;
}

bool TQvState::ShowDailyPivots()
{
  if (DailyPivotsShown())
    return false;
  Include(qsDailyPivots);
  return true;
}

bool TQvState::HideDailyPivots()
{
  Exclude(qsDailyPivots);
  return true;
}

bool TQvState::SetPanesTabbed()
{
  if (PanesTabbed())
    return false;
  Include(qsPanesTabbed);
  return true;
}

bool TQvState::SetPanesStacked()
{
  Exclude(qsPanesTabbed);
  return true;
}

void TQvState::SetThickBars() { Include(qsThickBars); }
void TQvState::SetThinBars() { Exclude(qsThickBars); }

// The group setter leaves at most one type bit on, so the order of these tests does not affect the
// answer.
int TQvState::BarTypeNumber() const
{
  if (IsCandles())
    return qsCandles;
  if (IsColorBars())
    return qsColorBars;
  if (IsCloseLine())
    return qsCloseLine;
  if (IsOHLC())
    return qsOHLC;
  if (IsColorByPeriod())
    return qsColorByPeriod;
  return qsOHLC;
}

void TQvState::SaveToXml(pugi::xml_node& parent) const
{
  // Zoom, day projection, daily pivots and the mouse mode are not written, so loading leaves the
  // object's current values for them.
  pugi::xml_node e = parent.append_child("state");
  XmlSetAttrInt(e, "barType", BarTypeNumber());
  XmlSetAttrBool(e, "showBars", BarsShown());
  XmlSetAttrBool(e, "showSwings", SwingsShown());
  XmlSetAttrBool(e, "showMarker", MarkerShown());
  XmlSetAttrBool(e, "indicatorsTabbed", PanesTabbed());
  XmlSetAttrBool(e, "thickBars", ThickBars());
  XmlSetAttrBool(e, "cd", CalendarDays());
}

bool TQvState::LoadFromXml(const pugi::xml_node& element)
{
  SetBarsVisible(XmlAttrBool(element, "showBars", true) ? qsBarsShown : qsBarsHidden);
  SetSwingsVisible(XmlAttrBool(element, "showSwings", true) ? qsSwingsShown : qsSwingsHidden);
  SetMarkerVisible(XmlAttrBool(element, "showMarker", true) ? qsMarkerShown : qsMarkerHidden);
  int barType = XmlAttrInt(element, "barType", qsOHLC);
  // SetBarType would reject a number outside the group and leave the previous type in place, so it
  // is replaced first: a stored 7 becomes OHLC.
  if (barType < qsCandles || barType > qsColorByPeriod)
    barType = qsOHLC;
  SetBarType(barType);
  if (XmlAttrBool(element, "indicatorsTabbed", true))
    SetPanesTabbed();
  else
    SetPanesStacked();
  if (XmlAttrBool(element, "thickBars", false))
    SetThickBars();
  else
    SetThinBars();
  SetDayAxis(XmlAttrBool(element, "cd", false) ? qsCalendarDays : qsBarsAxis);
  return true;
}
