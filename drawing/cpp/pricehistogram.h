#pragma once
// The custom price projection histogram: the study's bins drawn as horizontal
// bars in the chart window's price study strip, on the chart's price rows.

#include "analysis/qvanalysis.h"

class TCppList;
class TQvPriceStudyBox;

class TPriceHistogram : public TQvAnalysis {
public:
  // Number -1; not yet placed in the strip.
  TPriceHistogram(TChartView* view, TQvPriceStudyBox* strip, TCppList* list);
  // A histogram that becomes the strip's analysis; answers it.
  static TPriceHistogram* Create(TChartView* view, TQvPriceStudyBox* strip, TCppList* list);
  // Reads "histogramNumber" (default -1) and loads that study into the list.
  static TPriceHistogram* CreateFromXml(TChartView* view, TQvPriceStudyBox* strip, TCppList* list,
                                        const pugi::xml_node& element);

  bool IsValid() const override { return number_ >= 0; }
  void WriteElementAttributes(pugi::xml_node& element) const override;
  QString ElementName() const override { return ClassElementName(); }
  static QString ClassElementName() { return QStringLiteral("cpp"); }
  void Paint(QPainter& painter) override;

  int32_t HistogramNumber() const { return number_; }
  void SetHistogramNumber(int32_t n) { number_ = n; }

private:
  TQvPriceStudyBox* strip_;
  TCppList* list_;
  int32_t number_ = -1;
};
