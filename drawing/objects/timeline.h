#pragma once
// The vertical time line and the time set that joins its lines with a
// horizontal line at their price 2.

#include "drawing/objects/trend.h"

class TTime : public TTrend {
public:
  explicit TTime(TChartView* view);
  // As a trend line (point 1 may snap to its bar), then point 2 = point 1;
  // blue, solid, width 1, extension 1.
  TTime(TChartView* view, const TChartPoint& point);

  // False for the pivot, third-point and start lines (label types 5, 8, 9).
  bool MayUseFutureBars() const override;
  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  // Extension 2: the box's full height; 3: a tick at price 2; else price 1 to price 2.
  void DrawShape(QPainter& painter) override;
  void Draw(QPainter& painter) override;
  void DrawText(QPainter& painter) override;
  TLine* HitTest(int x, int y, int& distance) override;
  int32_t PixelOffset(const TChartPoint& point) const override;
  void SetDatePoint(const TChartPoint& point) override;
  bool CanAlert() const override { return true; }
  int32_t AlertKind() const override { return 1; }
  QString AlertDescription() const override;
  QString AlertName() const override { return QStringLiteral("Time"); }
  QString AlertFormula() const override;
  QString HintText() const override;
  QString TagName() const override { return QStringLiteral("time"); }
  bool CanCopyOrMove() const override { return false; }

  // The two label texts by label type.
  QString TextA() const;
  QString TextB() const;
  // Both dates on the date.
  void PlaceAt(TDateTime date) { SetDates(date); }
};

class TTimeLineSet : public TLineSet {
public:
  using TLineSet::TLineSet;
  // The members, then the joining line at the last member's price 2 from the
  // earliest member date to the latest.
  void Draw(QPainter& painter) override;
  bool HasPriceLabel() const override { return false; }
  // Never outside when the first member is unlabelled; else outside once a
  // member that is no ratio, count or date-file line is.
  bool OutsideLoadedBars() const override;
  bool CanMoveGroupVertically() const override { return true; }
  // Moves the set's own points and every member.
  void MoveBy(int right, int up) override;
  QString TagName() const override { return QStringLiteral("timeSet"); }

  TTime* TimeItem(int index) const { return dynamic_cast<TTime*>(Item(index)); }
  // Every member's price 2 (the joining line) at the price.
  void SetJoinPrice(float price) { SetPrice2(price); }
};
