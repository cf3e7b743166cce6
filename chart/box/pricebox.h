#pragma once
// The price axis right of a chart box: grid-step ticks and price labels on the
// chart box's price scale, the last-price tag, and the price marker tag kept
// as overlay state.

#include <QString>
#include <cstdint>
#include <vector>

#include "chart/box/graphbox.h"

class TQvChartBox;

// One label of the price axis: its grid price, row and text.
struct TPriceLabel {
  float price = 0;
  int32_t row = 0;
  QString text;
};

class TQvPriceBox : public TQvGraphBox {
  Q_OBJECT

public:
  explicit TQvPriceBox(QWidget* owner = nullptr);
  ~TQvPriceBox() override;

  // The chart box set by SetChartBox; nullptr without one.
  TQvChartBox* OwnerBox() const;

  // The chart box's scale; nullptr, false or 0 without one.
  TChart* Chart() const override;
  bool LogScale() const override;
  float TopPrice() const override;
  float PriceRange() const override;
  float LogTop() const override;
  float LogRange() const override;
  int32_t ChartPriceFormat() const override;
  // x is a pixel offset inside the strip.
  int32_t XToPixel(float x) const override;
  double XToPixelF(float x) const override;
  void PaintContent(TPaintContext& canvas) override;
  // The grid prices that get a tick and a label, measured in the canvas font.
  std::vector<TPriceLabel> AxisLabels(TPaintContext& canvas) const;

  // Font of "price axis font"; the strip takes the width of "-888.888888 ".
  void LoadFont();

  // " " + the chart's price text, at most 21 characters, then 8 blanks.
  QString PriceTagText(float price) const;
  void DrawPriceTag(TPaintContext& canvas, TColor textColor, TColor backColor, int32_t x,
                    float price);
  // The close of the last visible bar (of the last real bar when future bars
  // follow it): black on yellow while the last real bar shows (red while the
  // chart box is busy), else white on gray.
  void DrawLastPrice(TPaintContext& canvas, int32_t x);
  // A white-on-navy tag at x = 6 over the picture, until the next marker or
  // ClearOverlays(olPriceTag).
  void ShowPriceMarker(float price);

protected:
  // Reads the font section and sizes the strip to the sample's width.
  void LoadFontFrom(const QString& section, const QString& sample);
  bool CanPaintStrip() const;
};
