#pragma once
// The base chart object: two chart points, colour, pen, extension, label and
// text, bound to the chart view it is drawn on. Kinds override the virtual
// operations; sets of objects are TLineSet (lineset.h).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>
#include <pugixml.hpp>

#include "core/text/colors.h"
#include "core/time/datetime.h"

class QPainter;
class TChartView;

// What an object read from a file may hold: pens up to 20 pixels, prices
// within a billion, dates within the years 1 to 9999.
constexpr int32_t kMaxLineWidth = 20;
constexpr double kMaxObjectPrice = 1e9;
constexpr double kFirstObjectDate = -693593.0;
constexpr double kLastObjectDate = 2958465.0;
class TLevelLabelArea;
struct TLevelLabel;

// A date and price on the chart; x and y are the mouse pixels of a click, never stored.
struct TChartPoint {
  TDateTime Date = 0.0;
  float Price = 0.0f;
  int32_t X = 0;
  int32_t Y = 0;
};

// One horizontal stroke an object draws with its own pen: rows and pixels in
// painter coordinates, the width in screen pixels before device scaling.
struct TFlatStroke {
  int32_t Y = 0;
  int32_t Left = 0;
  int32_t Right = 0;
  TColor Color = 0;
  uint8_t PenStyle = 0;
  int32_t Width = 1;
  bool Empty = false;  // the object draws nothing at all
};

class TLine {
public:
  // CreateEmpty: both points zero, width 1, highlight off, empty text.
  explicit TLine(TChartView* view);
  // Create: both points at the point; colour, pen style, extension, label type
  // and width 0.
  TLine(TChartView* view, const TChartPoint& point);
  virtual ~TLine();
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  // Virtual operations, in dispatch order.
  virtual void DrawShape(QPainter& painter);
  virtual bool MayUseFutureBars() const;
  virtual void WriteAttributes(pugi::xml_node& element) const;
  virtual void ReadAttributes(const pugi::xml_node& element);
  virtual void CopyTo(TLine& target) const;
  virtual QString TagName() const;  // "line"
  virtual std::unique_ptr<TLine> Clone() const;
  virtual bool CanCopyOrMove() const;
  virtual void DrawPriceLabel(QPainter& painter, int left, int top);
  virtual void Draw(QPainter& painter);
  virtual void DrawText(QPainter& painter);
  virtual bool HasPriceLabel() const;
  // The object when it lies nearer than distance (pixels), lowering distance.
  virtual TLine* HitTest(int x, int y, int& distance);
  virtual int32_t PixelOffset(const TChartPoint& point) const;
  virtual float PriceOffset(const TChartPoint& point) const;
  virtual void Remove(TLine* object);
  virtual void SetDatePoint(const TChartPoint& point);
  virtual void SetPrice1(float price);
  virtual void SetPrice2(float price);
  // The object takes the reference's shape from the point (AnchorTo) and the
  // overlay repaints.
  virtual void MoveAnchored(const TLine& reference, const TChartPoint& point);
  // The whole object moves so that point 1 lies at the point.
  virtual void MoveTo(const TChartPoint& point);
  // Point 2 follows the mouse while a tool draws; the view's overlay repaints.
  virtual void SetSecondPoint(const TChartPoint& point);
  virtual bool OutsideLoadedBars() const;
  virtual void DropOutsideLoadedBars();
  virtual void UpdateOnNewBars();
  virtual bool CanAlert() const;
  virtual int32_t AlertKind() const;  // 1 last-bar alert, 4 full-chart alert
  virtual QString AlertDescription() const;
  virtual QString AlertName() const;
  virtual QString AlertFormula() const;
  virtual bool CanChangeColor() const;
  virtual bool CanErase() const;
  virtual bool IsGroup() const;
  virtual bool IsFibonacciSet() const;
  virtual bool CanThicken() const;
  virtual bool CanMoveSelection() const;
  virtual bool CanMoveGroupVertically() const;
  // Steps of 5 screen pixels: right in time, up in price.
  virtual void MoveBy(int right, int up);
  // Adds a child element named TagName and writes the attributes into it.
  virtual void WriteElement(pugi::xml_node& parent) const;
  virtual void ReadElement(const pugi::xml_node& element);
  virtual QString HintText() const;
  // True when Draw would paint exactly the stroke (or nothing, Empty set) with
  // the painter left as it was; the object's draw-time state is updated as Draw
  // would. False: the object must be drawn by Draw.
  virtual bool FlatStroke(TFlatStroke& stroke);
  // True when DrawPriceLabel paints only about the row: within a text line and
  // the pen width (in screen pixels before device scaling) of it.
  virtual bool PriceLabelRow(int32_t& row, int32_t& width) const;
  // True when all DrawPriceLabel paints is plain level labels (levellabels.h),
  // appended in paint order; those the area does not reach may be left out.
  // False when it paints any other way. A kind overriding DrawPriceLabel
  // overrides this too.
  virtual bool CollectLevelLabels(TLevelLabelArea& area, std::vector<TLevelLabel>& labels);

  // CreateAnchored: a plain object on the reference's view with its shape,
  // starting at the point.
  static std::unique_ptr<TLine> CreateAnchored(const TLine& reference, const TChartPoint& point);

  // Set the highlight flag (drawn with width 3) or clear it, and repaint.
  void Highlight();
  void Unhighlight();

  int32_t BarOf(TDateTime date) const;
  int32_t BarNear(TDateTime date) const;
  int32_t XPixel(TDateTime date) const;
  float Price1() const { return point1_.Price; }
  TDateTime Date1() const { return point1_.Date; }
  float PriceSpan() const { return point2_.Price - point1_.Price; }
  TDateTime DateSpan() const { return point2_.Date - point1_.Date; }
  void SetPrices(float price);
  void SetDates(TDateTime date);
  void Shift(float dateDelta, float priceDelta);
  // Each point's date moves by the bars (clamped to the last slot); both
  // prices move by the delta.
  void ShiftBars(int32_t bars, float priceDelta);
  // Point 1 = the point; point 2 so that the object spans what the reference
  // spans, in days on a calendar-day chart, else in bars (clamped to the last
  // slot, the end price taken along the reference there).
  void AnchorTo(const TLine& reference, const TChartPoint& point);
  // "n, p": days or bars from point 1 to point 2, and the price difference in
  // the chart's price format.
  QString SpanText(bool ticks) const;
  bool CalendarDays() const;
  bool LogScale() const;
  // True when the point lies above the line through both points (or both dates are equal).
  bool IsAbove(const TChartPoint& point) const;
  TDateTime FirstBarDate() const;
  TDateTime LastBarDate() const;
  TDateTime LastSlotDate() const;

  TChartView* View() const { return view_; }
  const TChartPoint& Point1() const { return point1_; }
  const TChartPoint& Point2() const { return point2_; }
  void SetPoint1(const TChartPoint& p) { point1_ = p; }
  void SetPoint2(const TChartPoint& p) { point2_ = p; }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  uint8_t PenStyle() const { return penStyle_; }
  void SetPenStyle(uint8_t s) { penStyle_ = s; }
  uint8_t RectangleFlag() const { return rectangle_; }
  void SetRectangleFlag(uint8_t f) { rectangle_ = f; }
  uint8_t Extension() const { return extension_; }
  void SetExtension(uint8_t e) { extension_ = e; }
  uint8_t LabelType() const { return labelType_; }
  void SetLabelType(uint8_t t) { labelType_ = t; }
  QString Text() const { return text_; }
  void SetText(const QString& t) { text_ = t; }
  int32_t DrawnWidth() const { return drawnWidth_; }
  bool Highlighted() const { return highlight_ != 0; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t w) { width_ = w; }

  // A width in screen pixels scaled to the painter's device resolution.
  static int ScaleToDevice(int pixels, const QPainter& painter);

protected:
  // Sets the drawn width from the highlight flag and width.
  void UpdateDrawnWidth();
  // Whether a point's date lies before bar 1 or after the last real bar (after
  // the last slot when future bars count).
  bool DateOutside(TDateTime date, bool futureBars) const;

private:
  TChartView* view_;
  TChartPoint point1_;
  TChartPoint point2_;
  TColor color_ = 0;
  uint8_t penStyle_ = 0;
  uint8_t rectangle_ = 0;
  uint8_t extension_ = 0;
  uint8_t labelType_ = 0;
  QString text_;
  int32_t drawnWidth_ = 0;
  uint8_t highlight_ = 0;
  int32_t width_ = 0;
};
