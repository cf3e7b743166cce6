/*
 * Lets line objects and line sets run without a real chart view. The address of a plain struct is
 * passed around as the view pointer, and the installed table of view calls casts it back to read
 * its settings or count repaints and undos. Install the table before any drawing code asks the
 * view something, and reset it afterwards, as the table is shared by all tests in the process.
 */
#pragma once
// A fake chart view for the drawing tests: bar n is dated 45000 + n, x pixel =
// (date - 45000) * 10, y pixel = (100 - price) * 10.

#include <QPainter>
#include <cmath>

#include "drawing/lineset.h"
#include "drawing/viewcalls.h"

struct TFakeView {
  int bars = 20;
  int slotCount = 25;
  int mouseMode = 2;
  int undos = 0;
  int repaints = 0;
  int cursor = 0;
  bool swings = false;
  TDateTime swingDate = 0;
  TLineSet* userSet = nullptr;
};

// Valid only for pointers made by AsView. Such a pointer must never be used as a real TChartView,
// because no such object lies behind it.
inline TFakeView* Fake(const TChartView* v)
{
  return reinterpret_cast<TFakeView*>(const_cast<TChartView*>(v));
}

inline TChartView* AsView(TFakeView& f) { return reinterpret_cast<TChartView*>(&f); }

inline void InstallFakeViewCalls()
{
  TViewCalls& c = ViewCalls();
  c.BarCount = [](const TChartView* v) { return Fake(v)->bars; };
  c.SlotCount = [](const TChartView* v) { return Fake(v)->slotCount; };
  c.BarDate = [](const TChartView*, int32_t bar) { return 45000.0 + bar; };
  // Rounds down where BarNearDate takes the nearest bar: the date 45003.7 is bar 3 here and bar 4
  // there.
  c.BarOfDate = [](const TChartView*, TDateTime d) { return int32_t(std::floor(d - 45000.0)); };
  c.BarNearDate = [](const TChartView*, TDateTime d) { return int32_t(std::lround(d - 45000.0)); };
  c.DateAtX = [](const TChartView*, int32_t x) { return 45000.0 + x / 10.0; };
  c.PriceAtY = [](const TChartView*, int32_t y) { return float(100.0 - y / 10.0); };
  c.XOfDate = [](const TChartView*, TDateTime d) { return int32_t(std::lround((d - 45000.0) * 10)); };
  c.YOfPrice = [](const TChartView*, float p) { return int32_t(std::lround((100.0 - p) * 10)); };
  // The date is set even when the answer is false, and the bar asked for is ignored.
  c.PrimarySwingDateNearBar = [](const TChartView* v, int32_t, TDateTime& d) {
    d = Fake(v)->swingDate;
    return Fake(v)->swings;
  };
  c.UserLineSet = [](const TChartView* v) { return Fake(v)->userSet; };
  c.Repaint = [](const TChartView* v) { ++Fake(v)->repaints; };
  c.SetMouseMode = [](const TChartView* v, int m) { Fake(v)->mouseMode = m; };
  c.SetCursor = [](const TChartView* v, int id) { Fake(v)->cursor = id; };
  c.PushUndo = [](const TChartView* v) { ++Fake(v)->undos; };
}

inline void RemoveFakeViewCalls() { ViewCalls() = TViewCalls(); }

inline TChartPoint At(int bar, float price)
{
  TChartPoint p;
  p.Date = 45000.0 + bar;
  p.Price = price;
  return p;
}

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
  // distance comes in as the best so far and is lowered on a hit. A point 3 pixels across and 4
  // down measures 7, so it hits only when distance is above 7; a tie keeps the earlier object.
  TLine* HitTest(int x, int y, int& distance) override
  {
    const int d = std::abs(x - XPixel(Date1())) + std::abs(y - ViewYOfPrice(View(), Price1()));
    if (d >= distance)
      return nullptr;
    distance = d;
    return this;
  }
  void DrawShape(QPainter& painter) override
  {
    const int x = XPixel(Date1());
    const int y = ViewYOfPrice(View(), Price1());
    painter.drawLine(x - 5, y, x + 5, y);
  }

private:
  int* frees_;
};
