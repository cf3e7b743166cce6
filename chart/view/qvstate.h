#pragma once
// Display state of one chart box: numbered state elements held as bits of one
// word, and the chart's mouse mode.

#include <cstdint>
#include <pugixml.hpp>

// State element numbers; element n is bit n of the flags.
enum TQvStateElement : int {
  qsCandles = 0,
  qsCloseLine = 1,
  qsOHLC = 2,
  qsColorBars = 3,
  qsColorByPeriod = 4,
  qsBarsHidden = 5,
  qsBarsShown = 6,
  qsSwingsHidden = 8,
  qsSwingsShown = 9,
  qsMarkerHidden = 10,
  qsMarkerShown = 11,
  qsCalendarDays = 12,
  qsBarsAxis = 13,
  qsZoomed = 14,
  qsDayProjection = 15,
  qsPanesTabbed = 16,
  qsThickBars = 17,
  qsDailyPivots = 18,
};

// Mouse modes of a chart window.
enum TQvMouseMode : uint8_t {
  mmDefault = 0,
  mmZoom = 1,
  mmDrawingTool = 2,
  mmCrosshair = 3,
  mmPickCompareSwings = 4,
  mmPickTimeBetweenDates = 5,
  mmPickFuturePastDates = 6,
  mmEditSwings = 7,
  mmPickSwingUpdate = 8,
};

// The mode after the main window's tool release: default, except that the bar
// picking of a date-tool window (4, 5, 6) stays until that window closes.
uint8_t MouseModeAfterToolRelease(uint8_t mode);

class TQvState {
public:
  TQvState() = default;  // nothing set, mouse mode 0

  uint32_t Flags() const { return flags_; }
  bool Has(int element) const;

  uint8_t MouseMode() const { return mouseMode_; }
  void SetMouseMode(uint8_t mode) { mouseMode_ = mode; }

  // Intraday: colour by period, else OHLC; x axis by bars, bars shown, no
  // previous-day lines, no daily pivots, panes tabbed. Swings, marker, zoomed and
  // thick bars keep their values.
  void Reset(bool intraday);

  // Group setters: clear the group, set element n; true when the state changed
  // (the marker setter always answers true). An element outside the group
  // changes nothing and answers false.
  bool SetBarType(int n);        // 0-4
  bool SetBarsVisible(int n);    // 5 hidden, 6 shown
  bool SetSwingsVisible(int n);  // 8 hidden, 9 shown
  bool SetMarkerVisible(int n);  // 10 hidden, 11 shown
  bool SetDayAxis(int n);        // 12 calendar days, 13 bars
  bool SetZoomed();              // false when already zoomed
  bool ClearZoomed();            // false when not zoomed

  bool ShowSwings() { return SetSwingsVisible(qsSwingsShown); }
  bool HideSwings() { return SetSwingsVisible(qsSwingsHidden); }
  bool ShowMarker() { return SetMarkerVisible(qsMarkerShown); }
  bool HideMarker() { return SetMarkerVisible(qsMarkerHidden); }

  // The show forms answer whether the state changed; the hide forms true.
  bool ShowDayProjection();
  bool HideDayProjection();
  bool ShowDailyPivots();
  bool HideDailyPivots();
  bool SetPanesTabbed();
  bool SetPanesStacked();
  void SetThickBars();
  void SetThinBars();

  bool IsCandles() const { return Has(qsCandles); }
  bool IsCloseLine() const { return Has(qsCloseLine); }
  bool IsOHLC() const { return Has(qsOHLC); }
  bool IsColorBars() const { return Has(qsColorBars); }
  bool IsColorByPeriod() const { return Has(qsColorByPeriod); }
  bool BarsHidden() const { return Has(qsBarsHidden); }
  bool BarsShown() const { return Has(qsBarsShown); }
  bool SwingsShown() const { return Has(qsSwingsShown); }
  bool SwingsHidden() const { return !SwingsShown(); }
  bool SwingsVisibilityKnown() const { return Has(qsSwingsHidden) || Has(qsSwingsShown); }
  bool MarkerShown() const { return Has(qsMarkerShown); }
  bool CalendarDays() const { return Has(qsCalendarDays); }
  bool BarsAxis() const { return Has(qsBarsAxis); }
  bool Zoomed() const { return Has(qsZoomed); }
  bool DayProjectionShown() const { return Has(qsDayProjection); }
  bool PanesTabbed() const { return Has(qsPanesTabbed); }
  bool ThickBars() const { return Has(qsThickBars); }
  bool DailyPivotsShown() const { return Has(qsDailyPivots); }

  // 0 candles, 1 close line, 2 OHLC, 3 colour bars, 4 colour by period; 2 when
  // none is set.
  int BarTypeNumber() const;

  // Appends the child "state" to parent.
  void SaveToXml(pugi::xml_node& parent) const;
  // Applies the attributes of a "state" element; missing or unreadable ones give
  // their defaults, and a bar type outside 0-4 gives OHLC.
  bool LoadFromXml(const pugi::xml_node& element);

private:
  bool SetInGroup(int first, int last, int n, bool reportSame);
  void Include(int element) { flags_ |= 1u << element; }
  void Exclude(int element) { flags_ &= ~(1u << element); }

  uint32_t flags_ = 0;
  uint8_t mouseMode_ = mmDefault;
};
