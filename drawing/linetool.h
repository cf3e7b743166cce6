#pragma once
// The base of the interactive drawing tools: a state machine over the clicks on
// one chart view. What the tool is building (its element or scratch set) is
// overlay state, painted over the chart picture by RepaintRubberBand.

#include <QString>
#include <functional>
#include <cstdint>
#include <memory>

#include "core/text/colors.h"
#include "drawing/line.h"

class QPainter;
class TChart;
class TChartView;
class TLineSet;
class TBar;

enum : uint8_t {
  tsFinished = 0,
  tsFirstPoint = 2,   // waiting for the first point
  tsSecondPoint = 3,  // waiting for the second point
  tsThirdPoint = 4,   // waiting for the third point
};

class TLineTool {
public:
  // Cursor id 5, state tsFirstPoint, the target set from the view, snap percent
  // from ToolSnapWeight(), empty label texts.
  explicit TLineTool(TChartView* view);
  // Frees what is unfinished and sets the view's mouse mode back to 0.
  virtual ~TLineTool();
  TLineTool(const TLineTool&) = delete;
  TLineTool& operator=(const TLineTool&) = delete;

  // Virtual operations, in slot order.
  virtual void SetCursor();
  virtual void ClearLabelTexts(const TChartPoint& point);
  virtual bool UsesCrosshair() const;
  virtual void MouseMove(int x, int y, bool snapToPivots);
  virtual void SpareHook();
  virtual void PageDownKey();
  virtual uint8_t FirstPoint(const TChartPoint& point);
  virtual uint8_t SecondPoint(const TChartPoint& point);
  virtual uint8_t ThirdPoint(const TChartPoint& point);
  virtual void TrackBeforeFirst(const TChartPoint& point);
  virtual void TrackAfterFirst(const TChartPoint& point);
  virtual void TrackAfterSecond(const TChartPoint& point);
  virtual void RedrawBeforeFirst(QPainter& painter);
  virtual void RedrawAfterFirst(QPainter& painter);
  virtual void RedrawAfterSecond(QPainter& painter);

  // Runs the operation of the state with the clicked point and answers the new
  // state; false-like (0) once finished.
  uint8_t MouseClick(int x, int y, bool snapToPivots);
  // Paints the rubber band of the state over a repainted chart.
  void RepaintRubberBand(QPainter& painter);

  // The chart point at a mouse position: the price at row y, the date of the bar
  // at column x, or of the nearest primary swing when snapping to pivots (the
  // bar's date while the chart has no swing manager).
  TChartPoint PointFromMouse(int x, int y, bool snapToPivots) const;

  TChartView* View() const { return view_; }
  TLineSet* TargetSet() const { return target_; }
  void SetTargetSet(TLineSet* set) { target_ = set; }
  uint8_t State() const { return state_; }
  QString LabelText1() const { return label1_; }
  QString LabelText2() const { return label2_; }
  int32_t SnapPercent() const { return snapPercent_; }
  int16_t CursorId() const { return cursorId_; }
  TColor Color() const { return color_; }
  TLine* Element() const { return element_.get(); }
  TLineSet* ScratchSet() const { return scratch_.get(); }

  TChart* Chart() const;
  bool CalendarDays() const;
  bool IsIntraday() const;
  int32_t DateToBar(TDateTime date) const;
  const TBar& BarAtDate(TDateTime date) const;
  // The point with the price of the bar at its date.
  TChartPoint PriceAtOpen(TChartPoint point) const;
  TChartPoint PriceAtHigh(TChartPoint point) const;
  TChartPoint PriceAtLow(TChartPoint point) const;
  TChartPoint PriceAtClose(TChartPoint point) const;
  // The point on its bar's high ("H") or low ("L"): the one it lies beyond,
  // else the nearer one (the low on a tie).
  TChartPoint NearerExtreme(TChartPoint point, QChar& letter) const;
  // With the "Snap to bar" switch on, the price moves to the bar's high, low or
  // close when that lies within the snap percent of the view's price span.
  TChartPoint SnapToBar(const TChartPoint& point) const;
  // The date of the last real bar.
  TDateTime LastBarDate() const;

protected:
  // An undo snapshot of the chart window that shows the view.
  void PushUndo();
  // An undo snapshot, then the object goes to the target set.
  void AddToTarget(std::unique_ptr<TLine> object);
  // Frees the object through the scratch set when there is one.
  void FreeElement(TLine* object);
  // Margins back to their defaults, the chart window laid out again when the
  // price-label strip should appear or go, and the chart box repainted.
  void RefreshChart();

  // Repaints the chart box's overlay, where the rubber band lies.
  void RefreshOverlay();
  void SetState(uint8_t state) { state_ = state; }
  void SetLabelTexts(const QString& text1, const QString& text2);
  void SetSnapPercent(int32_t percent) { snapPercent_ = percent; }
  void SetCursorId(int16_t id) { cursorId_ = id; }
  void SetToolColor(TColor color) { color_ = color; }
  void SetElement(std::unique_ptr<TLine> element);
  std::unique_ptr<TLine> TakeElement();
  void SetScratchSet(std::unique_ptr<TLineSet> set);
  std::unique_ptr<TLineSet> TakeScratchSet();

  bool previewValid_ = false;
  uint8_t modeFlag_ = 0;

private:
  TLineSet* target_ = nullptr;
  std::unique_ptr<TLine> element_;
  std::unique_ptr<TLineSet> scratch_;
  uint8_t state_ = tsFirstPoint;
  QString label1_;
  QString label2_;
  int32_t snapPercent_ = 5;
  int16_t cursorId_ = 5;
  TChartView* view_;
  TColor color_ = 0;
};

// The snap weight that new tools take (QV.INI [options] "snap weight", default 5);
// the main window sets it once when it is created.
int32_t ToolSnapWeight();
void SetToolSnapWeight(int32_t weight);

// Called by RefreshChart when the target set's price labels and the shown
// price-label strip disagree; the chart window lays itself out again.
void SetPriceLabelLayoutHook(std::function<void(TChartView*)> hook);

// The one current tool of the program, or null.
TLineTool* CurrentLineTool();
// Frees the previous tool and makes this one current.
void SetCurrentLineTool(std::unique_ptr<TLineTool> tool);
// Frees the current tool, if any.
void FreeCurrentLineTool();
