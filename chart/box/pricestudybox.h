#pragma once
// A narrow strip that shows one analysis on the chart box's price scale.

#include <memory>

#include "chart/box/pricebox.h"

class TQvAnalysis;
class TBoxAnalysis;

class TQvPriceStudyBox : public TQvPriceBox {
  Q_OBJECT

public:
  explicit TQvPriceStudyBox(QWidget* owner = nullptr);
  ~TQvPriceStudyBox() override;

  // The strip owns its analysis; nullptr for none.
  template <class T = TQvAnalysis>
  T* Analysis() const { return static_cast<T*>(analysis_.get()); }
  TBoxAnalysis* AnalysisLayer() const { return analysis_.get(); }
  void SetAnalysis(std::unique_ptr<TBoxAnalysis> analysis);

  void PaintContent(TPaintContext& canvas) override;

private:
  std::unique_ptr<TBoxAnalysis> analysis_;
};
