#pragma once
// The visible window of one chart box: which bars show, the free rows above
// and below them, the price and x scales that follow, and every conversion
// between bars, dates, prices and pixels. An x value is the bar number, or the
// bar's date when the display state counts calendar days.

#include <QString>
#include <cstdint>

#include "core/data/bar.h"
#include "core/text/colors.h"
#include "core/time/datetime.h"

class TChart;
class TPaintContext;
class TQvChartBox;
class TQvState;

class TChartView {
public:
  // Margins 7 and 4, reset margins 6 and 3, no resize anchor.
  explicit TChartView(TQvChartBox* box);
  virtual ~TChartView() = default;
  TChartView(const TChartView&) = delete;
  TChartView& operator=(const TChartView&) = delete;

  TQvChartBox* Box() const { return box_; }
  // The context of the paint in progress (a printer page while printing);
  // nullptr outside a paint.
  TPaintContext* Canvas() const;
  TQvState& State() const;
  TChart* Chart() const;

  // Scale fields.
  float TopPrice() const { return topPrice_; }
  float PriceRange() const { return priceRange_; }
  float LogTop() const { return logTop_; }
  float LogRange() const { return logRange_; }
  float XOrigin() const { return xOrigin_; }
  float XSpan() const { return xSpan_; }

  int32_t TopMargin() const { return topMargin_; }
  int32_t BottomMargin() const { return bottomMargin_; }
  void SetTopMargin(int32_t m) { topMargin_ = m; }
  void SetBottomMargin(int32_t m) { bottomMargin_ = m; }
  int32_t ResetTopMargin() const { return resetTopMargin_; }
  int32_t ResetBottomMargin() const { return resetBottomMargin_; }
  void SetResetMargins(int32_t top, int32_t bottom);

  int32_t FirstVisibleBar() const { return firstVisibleBar_; }
  int32_t LastVisibleBar() const { return lastVisibleBar_; }
  int32_t UnzoomFirst() const { return unzoomFirst_; }
  int32_t UnzoomLast() const { return unzoomLast_; }

  // Visible range. Every change recalculates the scales; SetRange and ScrollTo
  // also remember the drawing width and range for KeepBarWidthOnResize.
  void SetRange(int32_t first, int32_t last);
  void ScrollTo(int32_t first);
  void ScrollLeft(int32_t n);
  void ScrollRight(int32_t n);
  void ShowLastBar();
  void CycleZoom();
  void ZoomIn();
  void ZoomOut();
  void AddLeftBars(int32_t n);
  void RemoveLeftBars(int32_t n);
  void AddLeftBar() { AddLeftBars(1); }
  void RemoveLeftBar() { RemoveLeftBars(1); }
  void AddLeftBars2() { AddLeftBars(2); }
  void RemoveLeftBars2() { RemoveLeftBars(2); }
  void AddLeftBars10() { AddLeftBars(10); }
  void RemoveLeftBars10() { RemoveLeftBars(10); }
  void StartAtMarker();
  void EndAtMarker();
  // Remembers the range for UnZoom; answers whether the zoomed element changed.
  bool ZoomTo(int32_t first, int32_t last);
  bool UnZoom();
  void KeepBarWidthOnResize();
  int32_t VisibleBarCount() const;
  QString VisibleBarsText() const;

  // Margins.
  void ResetMargins();
  void ShiftMargins(int32_t d);
  void MoveBarsUp() { ShiftMargins(4); }
  void MoveBarsDown() { ShiftMargins(-4); }
  void WidenMargins();
  void GrowMargins(int32_t height);
  void ShrinkMargins();
  int32_t TopMarginPixels() const;
  int32_t BottomMarginPixels() const;
  // Room asked by a painter during one paint: slot 0 bar labels, slot 1 matrix
  // cycles. Margins grow to the sum of the slots, never beyond the box.
  void RequestMargins(int slot, int32_t top, int32_t bottom);
  int32_t TopMarginRequests(int n) const;
  int32_t BottomMarginRequests(int n) const;
  void ClearMarginRequests();
  bool MarginsGrew() const { return marginsGrew_; }
  void InvalidateIfMarginsGrew();

  // Scales.
  void Recalculate();
  void SetPriceScale(int32_t height, float high, float low);
  double PixelsPerX() const;

  // Conversions.
  TDateTime FirstVisibleDate() const { return BarDate(firstVisibleBar_); }
  TDateTime LastVisibleDate() const { return BarDate(lastVisibleBar_); }
  // n is clamped to the last bar including the future bars.
  TDateTime BarDate(int32_t n) const;
  float BarX(int32_t n) const;
  float DateToX(TDateTime date) const;
  int32_t DateToBar(TDateTime date) const;
  const TBar& BarAtDate(TDateTime date) const;
  int32_t BarToPixel(int32_t n) const;
  double BarToPixelF(int32_t n) const;
  int32_t XToPixel(float x) const;
  double XToPixelF(float x) const;
  int32_t DateToPixel(TDateTime date) const;
  double DateToPixelF(TDateTime date) const;
  int32_t PriceToPixel(float price) const;
  double PriceToPixelF(float price) const;
  float PixelToPrice(int32_t y) const;
  double PixelToX(int32_t px) const;
  TDateTime PixelToDate(int32_t px) const;
  // The bar under a mouse point. kind 'H' highest high, 'L' lowest low, 'C'
  // closes, anything else highs and lows chosen by the price at py.
  int32_t BarAtPixel(int32_t px, int32_t py, char kind) const;
  bool MoveTo(TPaintContext& canvas, float x, float price) const;
  bool LineTo(TPaintContext& canvas, float x, float price) const;

  // The chart box's stacks: font colours, the pen of a canvas, and the pen of
  // the box's own canvas (the paint in progress). Pair every push with a pop.
  void PushFontColor(TColor color) const;
  TColor PopFontColor() const;
  void PushPen(TPaintContext* canvas) const;
  void PopPen(TPaintContext* canvas) const;
  void PushViewPen() const;
  void PopViewPen() const;

  // Bars of the chart: real ones, and real plus future ones; 0 without a chart.
  int32_t RealBarCount() const;
  int32_t TotalBarCount() const;

private:
  bool CalendarDays() const;
  int32_t ControlWidth() const;
  int32_t ControlHeight() const;
  int32_t StartBarForPixelSearch() const;
  int32_t ClampVisible(int32_t bar) const;
  void SetAnchor();

  TQvChartBox* box_;
  float topPrice_ = 0;
  float priceRange_ = 0;
  float logTop_ = 0;
  float logRange_ = 0;
  int32_t topMargin_ = 7;
  int32_t bottomMargin_ = 4;
  int32_t resetTopMargin_ = 6;
  int32_t resetBottomMargin_ = 3;
  float xOrigin_ = 0;
  float xSpan_ = 0;
  int32_t firstVisibleBar_ = 1;
  int32_t lastVisibleBar_ = 1;
  int32_t unzoomFirst_ = 0;
  int32_t unzoomLast_ = 0;
  bool anchorSet_ = false;
  int32_t anchorWidth_ = 0;
  int32_t anchorFirst_ = 0;
  int32_t anchorLast_ = 0;
  int32_t requestTop_[2] = {0, 0};
  int32_t requestBottom_[2] = {0, 0};
  bool marginsGrew_ = false;
};

// The rubber-band zoom of mouse mode 1: a first click starts the band, the
// mouse stretches it, a second click zooms to the bars under it. The band is
// an overlay mark of the chart box.
class TZoomTool {
public:
  explicit TZoomTool(TChartView* view);
  virtual ~TZoomTool();
  TZoomTool(const TZoomTool&) = delete;
  TZoomTool& operator=(const TZoomTool&) = delete;

  // 1 waiting for the press, 2 dragging, 0 finished.
  int State() const { return state_; }
  TChartView* View() const { return view_; }
  int32_t FirstBar() const { return firstBar_; }
  int32_t LastBar() const { return lastBar_; }
  int32_t StartX() const { return startX_; }
  int32_t EndX() const { return endX_; }
  int32_t TopY() const { return topY_; }
  int32_t BottomY() const { return bottomY_; }

  // Answers the new state.
  int MouseDown(int32_t x, int32_t y);
  void MouseMove(int32_t x, int32_t y);
  // Shows the band when hidden, hides it when shown.
  virtual void DrawBand();
  // Shows the band of the current state (after the chart was repainted).
  void Redraw();

private:
  void ComputeBand();
  void HideBand();

  TChartView* view_;
  int state_ = 1;
  int32_t firstBar_ = 0;
  int32_t lastBar_ = 0;
  int32_t startX_ = 0;
  int32_t endX_ = 0;
  int32_t topY_ = 32000;
  int32_t bottomY_ = 0;
};
