#pragma once
// The price-time square: a box between its two points, optionally divided by
// ratio lines (its members). A box without members is a plain box that can be
// recoloured, erased and alerted on; a divided one acts as a group.

#include "drawing/lineset.h"

class TPTSqrLineSet : public TLineSet {
public:
  // An empty square, for reading from XML: no flags set.
  explicit TPTSqrLineSet(TChartView* view) : TLineSet(view) {}
  // An empty square with the ticks flag, show label and draw border on.
  TPTSqrLineSet(TChartView* view, bool ticks);

  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  // The members, then the border (or the plain box) and the span label.
  void Draw(QPainter& painter) override;
  // A member first; else the nearest of the four edges within its span.
  TLine* HitTest(int x, int y, int& distance) override;
  // Either date before bar 1 or after the last slot, future bars included.
  bool OutsideLoadedBars() const override;
  bool CanAlert() const override { return Count() == 0; }
  QString AlertDescription() const override;
  QString AlertName() const override { return QStringLiteral("Price-Time"); }
  QString AlertFormula() const override;
  bool CanChangeColor() const override { return Count() == 0; }
  bool CanErase() const override { return Count() == 0; }
  bool IsGroup() const override { return Count() > 0; }
  bool CanThicken() const override { return true; }
  QString TagName() const override { return QStringLiteral("PTsqr"); }

  bool Ticks() const { return ticks_; }
  void SetTicks(bool on) { ticks_ = on; }
  bool ShowLabel() const { return showLabel_; }
  void SetShowLabel(bool on) { showLabel_ = on; }
  bool DrawBorder() const { return drawBorder_; }
  void SetDrawBorder(bool on) { drawBorder_ = on; }

private:
  bool ticks_ = false;
  bool showLabel_ = false;
  bool drawBorder_ = false;
};
