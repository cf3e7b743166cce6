#pragma once
// A narrow strip that shows one analysis on the chart box's price scale.

#include <memory>

#include "chart/box/pricebox.h"

class TQvAnalysis;

class TQvPriceStudyBox : public TQvPriceBox {
  Q_OBJECT

public:
  explicit TQvPriceStudyBox(QWidget* owner = nullptr);
  ~TQvPriceStudyBox() override;

  // The strip owns its analysis; nullptr for none.
  TQvAnalysis* Analysis() const { return analysis_.get(); }
  void SetAnalysis(std::unique_ptr<TQvAnalysis> analysis);

  void PaintContent(TPaintContext& canvas) override;

private:
  std::unique_ptr<TQvAnalysis> analysis_;
};
