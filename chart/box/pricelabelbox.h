#pragma once
// The strip between chart and price axis that shows the price labels of the
// chart box's chart objects.

#include "chart/box/pricebox.h"

class TQvPriceLabelBox : public TQvPriceBox {
  Q_OBJECT

public:
  explicit TQvPriceLabelBox(QWidget* owner = nullptr);
  ~TQvPriceLabelBox() override;

  void PaintContent(TPaintContext& canvas) override;
  // Font of "price labels font"; the strip takes the width of
  // "999 123/256 HHexp 2.000".
  void LoadFont();
};
