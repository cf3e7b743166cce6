#pragma once
// A chart box over 20 weekday bars for the drawing tests (420 pixels wide, so
// bars stand 20 pixels apart), and a point object drawn at its chart point.

#include <QPainter>
#include <cmath>

#include "support/chartboxfixture.h"
#include "drawing/lineset.h"

class TDrawingFixture : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    OpenDaily(20, 420, 200);
    view = box_->View();
  }

  // A chart point on bar n's date (n up to the last future bar).
  TChartPoint At(int bar, float price) const { return AtDate(view->BarDate(bar), price); }
  static TChartPoint AtDate(TDateTime date, float price)
  {
    TChartPoint p;
    p.Date = date;
    p.Price = price;
    return p;
  }
  int X(int bar) const { return view->BarToPixel(bar); }
  int Y(float price) const { return view->PriceToPixel(price); }

  TChartView* view = nullptr;
};

// A point object: hit by the sum of its pixel distances, drawn as a horizontal
// stroke; counts its frees.
class TDot : public TLine {
public:
  TDot(TChartView* view, int* frees = nullptr) : TLine(view), frees_(frees) {}
  TDot(TChartView* view, const TChartPoint& p, int* frees = nullptr)
    : TLine(view, p), frees_(frees)
  {
  }
  ~TDot() override
  {
    if (frees_)
      ++*frees_;
  }
  QString TagName() const override { return QStringLiteral("dot"); }
  TLine* HitTest(int x, int y, int& distance) override
  {
    const int d = std::abs(x - XPixel(Date1())) + std::abs(y - View()->PriceToPixel(Price1()));
    if (d >= distance)
      return nullptr;
    distance = d;
    return this;
  }
  void DrawShape(QPainter& painter) override
  {
    const int x = XPixel(Date1());
    const int y = View()->PriceToPixel(Price1());
    painter.drawLine(x - 5, y, x + 5, y);
  }

private:
  int* frees_;
};
