#pragma once
// The painting surface of the chart box and its strips: a double-buffered
// widget with the scale operations its descendants answer, the mappings between
// chart points and pixels, the price-axis step, the pen, brush and font-colour
// stacks, and overlay marks painted over the cached picture.

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "chart/box/overlays.h"
#include "core/text/colors.h"

class TChart;
class TPaintContext;

class TQvGraphBox : public QWidget {
  Q_OBJECT

public:
  explicit TQvGraphBox(QWidget* owner = nullptr);
  ~TQvGraphBox() override;

  // The chart box whose colours and scales this box shows; nullptr for a bare
  // box. A chart box points to itself.
  TQvGraphBox* ChartBox() const { return chartBox_; }
  void SetChartBox(TQvGraphBox* box) { chartBox_ = box; }

  // The printer area (printer pixels) a print paints into.
  void SetPrintRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  QRect PrintRect() const { return printRect_; }

  // While painting a print, the print rectangle; otherwise the widget's size
  // at (0, 0).
  int32_t PaintWidth() const;
  int32_t PaintHeight() const;
  int32_t PaintLeft() const;
  int32_t PaintTop() const;

  // Scale operations, answered by the descendants.
  virtual float TopPrice() const { return 0; }
  virtual float PriceRange() const { return 1; }
  virtual float LogTop() const { return 0; }
  virtual float LogRange() const { return 1; }
  virtual double XOrigin() const { return 0; }
  virtual double XSpan() const { return 1; }
  virtual TChart* Chart() const { return nullptr; }
  virtual void PaintBackground(TPaintContext& canvas);
  virtual void PaintContent(TPaintContext& canvas) {}
  virtual bool LogScale() const { return false; }
  virtual void SetLogScale(bool on) {}
  virtual int32_t XToPixel(float x) const;
  virtual int32_t PriceToPixel(float price) const;
  virtual double XToPixelF(float x) const;

  // Colour of the box's font, as its font section gives it; PaintBackground
  // hands it to the canvas with the font.
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color) { fontColor_ = color; }

  // Colours of the chart box that PaintBackground fills and draws with.
  virtual TColor BackgroundColor() const { return clWhite; }
  virtual TColor ForegroundColor() const { return clBlack; }
  // Price format code of the chart, for the axis step; decimals without a chart.
  virtual int32_t ChartPriceFormat() const { return 1; }

  // Row to price on the widget's own height; 0 on any arithmetic error.
  float PixelToPrice(int32_t y) const;
  double PriceToPixelF(float price) const;
  // Throws std::range_error("Out of range") when the column lies beyond ±32000.
  QPoint ChartToPixel(float x, float price) const;
  bool MoveToChart(TPaintContext& canvas, float x, float price) const;
  bool LineToChart(TPaintContext& canvas, float x, float price) const;
  void SetPixelChart(TPaintContext& canvas, float x, float price) const;

  // Grid and label ticks: firstTick + k * step. False when the price range is
  // 0 (nothing set) or the scale is not finite.
  bool AxisStep(TPaintContext& canvas, float& bottom, float& top, float& step, float& firstTick,
                float& labelMargin) const;
  // Prices of the grid lines and axis labels, rising. Linear scale: the
  // AxisStep ticks inside the label margins. Log scale: per decade the finest
  // of the steps 1, 2 and 5 times a power of ten whose rows stay at least a
  // text height apart, every power of ten in view included, so each decade
  // in view is labelled while there is room for it.
  std::vector<float> AxisTicks(TPaintContext& canvas) const;

  // Pen, brush and font-colour stacks; every push is paired with a pop. The
  // box's own canvas is the context of the paint in progress.
  void PushPen(TPaintContext* canvas);
  void PopPen(TPaintContext* canvas);
  void PushCanvasPen() { PushPen(activeContext_); }
  void PopCanvasPen() { PopPen(activeContext_); }
  void PushBrush();
  void PopBrush();
  void PushFontColor(TColor color) { fontColors_.push_back(color); }
  // The most recent colour; black when the stack is empty.
  TColor PopFontColor();

  void SetPenStyleColor(TPaintContext& canvas, int style, TColor color) const;

  // Background and content into any device: a window, an image, a printer page.
  void RenderTo(TPaintContext& canvas);
  // The context of the paint in progress; nullptr outside a paint.
  TPaintContext* ActiveContext() const { return activeContext_; }

  // Marks the cached picture stale and schedules a paint.
  void Invalidate();
  // Whether the next paint draws the content again.
  bool PictureStale() const { return pictureStale_; }
  // The cached picture; null before the first paint.
  const QImage& Picture() const { return picture_; }

  // Overlay marks; changing them repaints without drawing the chart again.
  const TOverlayList& Overlays() const { return overlays_; }
  bool ToggleOverlay(const TOverlayItem& item);
  void SetOverlay(const TOverlayItem& item);
  void ClearOverlays(int layer);
  void ClearAllOverlays();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  bool RenderPicture();

  TQvGraphBox* chartBox_ = nullptr;
  QRect printRect_;
  std::vector<QPen> pens_;
  std::vector<QBrush> brushes_;
  std::vector<TColor> fontColors_;
  TColor fontColor_ = clBlack;
  TPaintContext* activeContext_ = nullptr;
  QImage picture_;
  bool pictureStale_ = true;
  TOverlayList overlays_;
};
