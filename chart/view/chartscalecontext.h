#pragma once
// A detached copy of a chart's mapping with a price scale of its own, filled by
// a chart overlay before every paint.

#include <QColor>
#include <QPoint>
#include <cstdint>

class TPaintContext;

class TChartScaleContext {
public:
  TChartScaleContext() = default;
  virtual ~TChartScaleContext() = default;

  void Init(int32_t width, int32_t height, int32_t left, int32_t top, double xSpan,
            float priceRange, double xOrigin, float topPrice, bool logScale, float logTop,
            float logRange);

  // 0 for x below 0.1 or a span of 0.
  virtual double XToPixelF(float x) const;
  virtual int32_t PriceToPixel(float price) const;
  // 0 when the price scale is empty.
  double PriceToPixelF(float price) const;
  // Price (or logarithm) per pixel row; 0 for a height of 0.
  double PricePerPixel() const;

  // Throws std::range_error("Out of range") when the column lies beyond ±32000.
  QPoint ChartToPixel(float x, float price) const;
  // The drawing operations log a point out of range at debug level and answer
  // false (SetPixelChart draws nothing then).
  bool MoveToChart(TPaintContext& canvas, float x, float price) const;
  bool LineToChart(TPaintContext& canvas, float x, float price) const;
  void SetPixelChart(TPaintContext& canvas, float x, float price) const;

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  double XSpan = 0;
  float PriceRange = 0;
  double XOrigin = 0;
  float TopPrice = 0;
  bool LogScale = false;
  float LogTop = 0;
  float LogRange = 0;
};
