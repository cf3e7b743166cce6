#pragma once
// Line kinds: the trend line, price levels (with the two automatic levels),
// the stored regression line, and the price and Fibonacci level sets.

#include "drawing/lineset.h"

class TChart;

class TTrend : public TLine {
public:
  // An empty trend line, for reading from XML.
  explicit TTrend(TChartView* view) : TLine(view) {}
  // Both points at the point; red, solid, width 1, extension 1; point 1 snaps
  // to its bar when the snap option is on.
  TTrend(TChartView* view, const TChartPoint& point);
  // The reference's shape from the point; red, solid, width 1, extension 0.
  static std::unique_ptr<TTrend> CreateAnchored(const TLine& reference, const TChartPoint& point);

  bool MayUseFutureBars() const override { return true; }
  void CopyTo(TLine& target) const override;
  QString TagName() const override { return QStringLiteral("trend"); }
  std::unique_ptr<TLine> Clone() const override;
  bool CanCopyOrMove() const override { return true; }
  void DrawShape(QPainter& painter) override;
  TLine* HitTest(int x, int y, int& distance) override;
  float PriceOffset(const TChartPoint& point) const override;
  bool CanAlert() const override;
  int32_t AlertKind() const override { return 4; }
  QString AlertDescription() const override { return QStringLiteral("Close rises above trend line"); }
  QString AlertName() const override { return QStringLiteral("Trend line"); }
  QString AlertFormula() const override;
  bool CanThicken() const override { return true; }

  float Value() const { return value_; }
  void SetValue(float v) { value_ = v; }

protected:
  float value_ = 0.0f;
};

class TPrice : public TTrend {
public:
  explicit TPrice(TChartView* view) : TTrend(view) {}
  // Both points exactly at the point; black, solid, width 1, extension 1,
  // label type 1, end of wave 0.
  TPrice(TChartView* view, const TChartPoint& point);

  bool MayUseFutureBars() const override { return false; }
  void DrawShape(QPainter& painter) override;
  void DrawPriceLabel(QPainter& painter, int left, int top) override;
  bool HasPriceLabel() const override { return true; }
  TLine* HitTest(int x, int y, int& distance) override;
  int32_t PixelOffset(const TChartPoint& point) const override;
  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  bool CanAlert() const override { return true; }
  int32_t AlertKind() const override { return 1; }
  QString AlertDescription() const override;
  QString AlertName() const override { return QStringLiteral("Price"); }
  QString AlertFormula() const override;
  QString HintText() const override { return LabelText(); }
  // Only for the kinds known to draw as TPrice does; others go through Draw.
  bool FlatStroke(TFlatStroke& stroke) override;
  bool PriceLabelRow(int32_t& row, int32_t& width) const override;
  bool CollectLevelLabels(TLevelLabelArea& area, std::vector<TLevelLabel>& labels) override;
  QString TagName() const override { return QStringLiteral("price"); }
  bool CanCopyOrMove() const override { return false; }
  bool CanChangeColor() const override { return !AutomaticLabel(); }
  bool CanErase() const override { return !AutomaticLabel(); }
  bool CanThicken() const override { return !AutomaticLabel(); }

  // The label by label type.
  QString LabelText() const;
  // The same, kept while the chart's price format and what the label shows stay
  // as they were.
  const QString& KeptLabelText() const;

  bool UsePercent() const { return usePercent_; }
  void SetUsePercent(bool on) { usePercent_ = on; }
  bool UseClose() const { return useClose_; }
  void SetUseClose(bool on) { useClose_ = on; }
  uint8_t EndOfWave() const { return endOfWave_; }
  void SetEndOfWave(uint8_t w) { endOfWave_ = w; }

private:
  // The kinds that draw as a plain level does (not kinds derived further).
  bool PlainLevelKind() const;
  bool AutomaticLabel() const { return LabelType() == 30 || LabelType() == 31; }
  // The last real bar's value compared by the alert and its word.
  float AlertBarValue(QString& word) const;

  // All a label text is made from.
  struct TLabelKey {
    const TChart* Chart = nullptr;
    int32_t PriceFormat = 0;
    bool Intraday = false;
    float Price = 0;
    TDateTime Date = 0;
    float Value = 0;
    uint8_t Type = 0, Wave = 0;
    bool Percent = false, Close = false;
    bool operator==(const TLabelKey&) const = default;
  };
  TLabelKey LabelKey() const;

  bool usePercent_ = false;
  bool useClose_ = false;
  uint8_t endOfWave_ = 0;
  mutable bool labelKept_ = false;
  mutable TLabelKey keptKey_;
  mutable QString keptLabel_;
};

class TLastDayProjectionPrice : public TPrice {
public:
  using TPrice::TPrice;
  QString TagName() const override { return QStringLiteral("ldProjPrice"); }
  bool CanChangeColor() const override { return false; }
  bool CanErase() const override { return false; }
  bool CanThicken() const override { return false; }
};

class TPreviousDayLevelsPrice : public TPrice {
public:
  using TPrice::TPrice;
  QString TagName() const override { return QStringLiteral("pdl"); }
  bool CanChangeColor() const override { return false; }
  bool CanErase() const override { return false; }
  bool CanThicken() const override { return false; }
};

class TRegression : public TTrend {
public:
  explicit TRegression(TChartView* view) : TTrend(view) {}
  // Point 1 at the point, point 2 at its price one view x span later; silver,
  // solid, extension 1, label type 1.
  TRegression(TChartView* view, const TChartPoint& point);
  bool MayUseFutureBars() const override { return false; }
  QString TagName() const override { return QStringLiteral("regression"); }
};

class TPriceLineSet : public TLineSet {
public:
  using TLineSet::TLineSet;
  QString TagName() const override { return QStringLiteral("priceSet"); }
};

class TFibLineSet : public TPriceLineSet {
public:
  using TPriceLineSet::TPriceLineSet;
  QString TagName() const override { return QStringLiteral("fibSet"); }
};

class TFibAppLineSet : public TFibLineSet {
public:
  using TFibLineSet::TFibLineSet;
  bool IsFibonacciSet() const override { return true; }
  QString TagName() const override { return QStringLiteral("fibAppSet"); }
};

class TFibExpLineSet : public TFibLineSet {
public:
  using TFibLineSet::TFibLineSet;
  bool IsFibonacciSet() const override { return true; }
  QString TagName() const override { return QStringLiteral("fibExpSet"); }
};

class TFibRetLineSet : public TFibLineSet {
public:
  using TFibLineSet::TFibLineSet;
  bool IsFibonacciSet() const override { return true; }
  QString TagName() const override { return QStringLiteral("fibRetSet"); }
};

// Point 1 moved to its bar's high, low or close when that lies within
// percent of the view's price span (only while the "Snap to bar" switch is on).
TChartPoint SnapPointToBar(const TChartView* view, TChartPoint point, int32_t percent);
