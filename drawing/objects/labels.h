#pragma once
// Bar labels: the date, price and change figures of a bar written above the
// chart (high labels) or below it (low labels), and the set that keeps them in
// date order and computes each label's figures against its neighbour.

#include <QStringList>

#include "core/settings/vuzezoini.h"
#include "drawing/objects/timeline.h"

class TBarLabel : public TTime {
public:
  enum : uint8_t { HighLabel = 6, LowLabel = 7 };

  // An empty label, for reading from XML; every line switch on.
  explicit TBarLabel(TChartView* view);
  // As a time line at the point, black and solid; a low label when the bar at
  // the point's date has its high above the clicked price, else a high label.
  // The options come from the settings store; the bar price is the bar's close
  // with the close switch, else its high (high label) or low (low label).
  TBarLabel(TChartView* view, const TChartPoint& point);
  TBarLabel(TChartView* view, const TChartPoint& point, const TBarLabelOptions& options);
  static std::unique_ptr<TBarLabel> CreateHigh(TChartView* view, const TChartPoint& point);
  static std::unique_ptr<TBarLabel> CreateLow(TChartView* view, const TChartPoint& point);

  bool MayUseFutureBars() const override { return true; }
  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  void Draw(QPainter& painter) override;
  void DrawText(QPainter& painter) override;
  // distance = max(|x - column of point 1|, |y - text edge|).
  TLine* HitTest(int x, int y, int& distance) override;
  QString HintText() const override;
  QString TagName() const override { return QStringLiteral("barLabel"); }

  bool IsHigh() const { return LabelType() != LowLabel; }
  // The lines in build order (a low label draws the first one lowest).
  QStringList Lines() const;

  float BarPrice() const { return barPrice_; }
  void SetBarPrice(float price) { barPrice_ = price; }
  const TBarLabelOptions& Options() const { return options_; }
  void SetOptions(const TBarLabelOptions& options) { options_ = options; }
  float PriceChange() const { return priceChange_; }
  float PercentChange() const { return percentChange_; }
  int32_t DeltaTD() const { return deltaTD_; }
  int32_t DeltaCD() const { return deltaCD_; }
  int32_t TextEdge() const { return textEdge_; }
  // The figures against the label before it; zeros without one. The percent
  // change stays as it was when the previous bar price is 0.
  void ComputeFigures(const TBarLabel* previous);

private:
  float barPrice_ = 0.0f;
  TBarLabelOptions options_;
  float priceChange_ = 0.0f;
  float percentChange_ = 0.0f;
  int32_t deltaTD_ = 0;
  int32_t deltaCD_ = 0;
  int32_t textEdge_ = 0;
};

class TBarLabelSet : public TLineSet {
public:
  explicit TBarLabelSet(TChartView* view) : TLineSet(view) {}
  // Takes bar labels only, placed after the last one not later than it (0.1 s
  // tolerance), so equal dates keep their order of arrival.
  void Add(std::unique_ptr<TLine> object) override;
  // Recomputes every label's figures, then draws them.
  void Draw(QPainter& painter) override;
  bool HasPriceLabel() const override { return false; }
  QString TagName() const override { return QStringLiteral("barLabelSet"); }

  TBarLabel* Label(int index) const { return static_cast<TBarLabel*>(Item(index)); }
  void ComputeFigures();
};
