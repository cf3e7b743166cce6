#pragma once
// Horizontal price tools: the free price line, lines at a bar's open, high,
// low or close, percent levels, and the Fibonacci price tools (retracement,
// expansion and alternate projection, up and down, by hand or from the swing
// file). In custom price projection mode a finished Fibonacci set goes to the
// projection list and the chart box's projection set instead of the chart.

#include <QChar>
#include <array>

#include "core/settings/vuzezoini.h"
#include "drawing/linetool.h"
#include "drawing/objects/trend.h"

class TCppList;

// The chart box's scratch set that holds the custom price projection sets.
constexpr int kCppLineSet = 1;

// A projection level: a TPrice that knows its kind (" Ret", " Exp", " App")
// and, for the end-of-wave tools, the three swing-file pivots it came from.
class TProjectionLevel : public TPrice {
public:
  TProjectionLevel(TChartView* view, const TChartPoint& point, const QString& kind)
    : TPrice(view, point), kind_(kind)
  {
  }
  QString Kind() const { return kind_; }
  std::array<int32_t, 3> Pivots{{0, 0, 0}};  // first, second, projection

private:
  QString kind_;
};

// A recorded point for the projection list: the chart point and "H" or "L".
struct TCppPoint {
  TChartPoint Point;
  QChar Letter = QChar('L');
};

class TPriceLineTool : public TLineTool {
public:
  explicit TPriceLineTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackBeforeFirst(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  const std::array<TCppPoint, 3>& Recorded() const { return recorded_; }

protected:
  // The point with the price this tool takes from the bar (the mouse price here).
  virtual TChartPoint ToolPoint(const TChartPoint& point) const { return point; }
  virtual uint8_t LevelLabel() const { return 1; }
  // The price lines mark the mouse price in the price axis until the first click.
  virtual bool MarksMousePrice() const { return true; }
  bool AfterLastBar(const TChartPoint& point) const;
  // The CPP hand-over: the question, then either rows to the list and the
  // set to the box's projection set, or the set freed.
  void HandToCpp(std::unique_ptr<TLineSet> set, TCppList* grid);
  TProjectionLevel* NewLevel(TLineSet& set, const TChartPoint& at, const QString& kind, float ratio,
                             TColor color, int32_t width, uint8_t label);

  std::array<TCppPoint, 3> recorded_;
  bool carriesPivots_ = false;
};

class TOpenLineTool : public TPriceLineTool {
public:
  explicit TOpenLineTool(TChartView* view);
protected:
  TChartPoint ToolPoint(const TChartPoint& p) const override { return PriceAtOpen(p); }
  uint8_t LevelLabel() const override { return 43; }
};

class THighLineTool : public TPriceLineTool {
public:
  explicit THighLineTool(TChartView* view);
protected:
  TChartPoint ToolPoint(const TChartPoint& p) const override { return PriceAtHigh(p); }
  uint8_t LevelLabel() const override { return 3; }
};

class TLowLineTool : public TPriceLineTool {
public:
  explicit TLowLineTool(TChartView* view);
protected:
  TChartPoint ToolPoint(const TChartPoint& p) const override { return PriceAtLow(p); }
  uint8_t LevelLabel() const override { return 4; }
};

class TCloseLineTool : public TPriceLineTool {
public:
  explicit TCloseLineTool(TChartView* view);
protected:
  TChartPoint ToolPoint(const TChartPoint& p) const override { return PriceAtClose(p); }
  uint8_t LevelLabel() const override { return 2; }
};

class TPricePctTool : public TPriceLineTool {
public:
  explicit TPricePctTool(TChartView* view);
  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

protected:
  bool MarksMousePrice() const override { return false; }

private:
  // Every percent level to base -/+ base x p / 100 by the side of the price.
  void Place(float price);
  TRatioList ratios_;
  float base_ = 0;
};

// What the Fibonacci tools share; the six tools below fix kind and direction.
class TFibPriceTool : public TPriceLineTool {
public:
  enum TKind { kRet, kExp, kApp };
  bool MarksMousePrice() const override { return false; }

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterFirst(QPainter& painter) override;
  void RedrawAfterSecond(QPainter& painter) override;

  // The set at the first point: reference lines and one level per selected row.
  virtual void BuildProjection(const TChartPoint& point);
  virtual void RemovePassedLevels(TLineSet& set);

  TKind Kind() const { return kind_; }
  bool Up() const { return up_; }
  bool AutoMode() const { return auto_; }
  // Level price from the reference prices (a, b, c) in range or percent mode.
  static float LevelPrice(TKind kind, bool percent, float a, float b, float c, float ratio);

protected:
  TFibPriceTool(TChartView* view, TKind kind, bool up, TColor color, bool cppMode, TCppList* grid,
                bool autoMode);
  // The point on its bar's price for reference point 0 (A), 1 (B) or 2 (C).
  TChartPoint PointPrice(int which, const TChartPoint& point, QChar& letter) const;
  QString SectionName() const;
  QString KindText() const;
  void Recompute();
  // While the mouse is near the line before it, the moving line lies on that
  // line and every level at its price, so a click there stores what shows.
  void Collapse(TPrice* moving, const TPrice* onto);
  uint8_t Finish(const TChartPoint& point);
  uint8_t RunAuto(const TChartPoint& point);
  bool NearLine(const TChartPoint& point, const TPrice* line) const;
  TChartPoint WithPixels(TChartPoint p) const;

  TKind kind_;
  bool up_;
  bool cpp_;
  TCppList* grid_;
  bool auto_;
  TRatioList ratios_;
  bool showLabels_ = true, showRefs_ = true, removePassed_ = false, closes_ = false, percent_ = false;
  TPrice* a_ = nullptr;
  TPrice* b_ = nullptr;
  TPrice* c_ = nullptr;
  QChar letterA_, letterB_;
  int shown_ = 1;  // 1: A, 2: A and B, 3: the whole set
};

class TFibRetDnTool : public TFibPriceTool {
public:
  TFibRetDnTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr,
                bool autoMode = false)
    : TFibRetDnTool(view, color, cppMode, grid, autoMode, false)
  {
  }
protected:
  TFibRetDnTool(TChartView* view, TColor color, bool cppMode, TCppList* grid, bool autoMode, bool up)
    : TFibPriceTool(view, kRet, up, color, cppMode, grid, autoMode)
  {
  }
};

class TFibRetUpTool : public TFibRetDnTool {
public:
  TFibRetUpTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr,
                bool autoMode = false)
    : TFibRetDnTool(view, color, cppMode, grid, autoMode, true)
  {
  }
};

class TFibExpDnTool : public TFibPriceTool {
public:
  TFibExpDnTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr)
    : TFibExpDnTool(view, color, cppMode, grid, false)
  {
  }
protected:
  TFibExpDnTool(TChartView* view, TColor color, bool cppMode, TCppList* grid, bool up)
    : TFibPriceTool(view, kExp, up, color, cppMode, grid, false)
  {
  }
};

class TFibExpUpTool : public TFibExpDnTool {
public:
  TFibExpUpTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr)
    : TFibExpDnTool(view, color, cppMode, grid, true)
  {
  }
};

class TFibAppDnTool : public TFibPriceTool {
public:
  TFibAppDnTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr,
                bool autoMode = false)
    : TFibAppDnTool(view, color, cppMode, grid, autoMode, false)
  {
  }
protected:
  TFibAppDnTool(TChartView* view, TColor color, bool cppMode, TCppList* grid, bool autoMode, bool up)
    : TFibPriceTool(view, kApp, up, color, cppMode, grid, autoMode)
  {
  }
};

class TFibAppUpTool : public TFibAppDnTool {
public:
  TFibAppUpTool(TChartView* view, TColor color, bool cppMode = false, TCppList* grid = nullptr,
                bool autoMode = false)
    : TFibAppDnTool(view, color, cppMode, grid, autoMode, true)
  {
  }
};
