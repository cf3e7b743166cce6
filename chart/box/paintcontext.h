#pragma once
// What every chart painter draws through: the painter on its device, the print
// rectangle while printing, the scale from screen pixels to device pixels, and the
// canvas operations the painters use (pen position, font colour, text).

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include "core/text/colors.h"

class TPaintContext {
public:
  // screenDpiX: horizontal pixels per inch of the screen the chart is shown on.
  // A non-empty printRect (printer pixels) marks a print.
  TPaintContext(QPainter& painter, int screenDpiX, const QRect& printRect = QRect());

  QPainter& Painter() const { return painter_; }
  QPaintDevice* Device() const { return painter_.device(); }

  bool Printing() const { return !printRect_.isEmpty(); }
  const QRect& PrintRect() const { return printRect_; }

  // Device pixels per inch over the screen's; 1 when either cannot be asked.
  double Scale() const { return scale_; }
  bool ScaleKnown() const { return scaleKnown_; }
  // Round(pixels * Scale()); logs " ScaleToGivenCanvas " and the chart's name at
  // debug level when the device could not be asked.
  int32_t ScaleToCanvas(int32_t pixels, const QString& chartName = QString()) const;

  // Pen position of the canvas operations.
  QPoint PenPos() const { return penPos_; }
  void MoveTo(const QPoint& p) { penPos_ = p; }
  // Line in the current pen from the pen position to p, which becomes the pen
  // position.
  void LineTo(const QPoint& p);
  void SetPixel(const QPoint& p, const QColor& color);

  // Text is drawn in the font colour, not the pen.
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color) { fontColor_ = color; }
  // Text with its top-left corner at (x, y) in the painter's font.
  void TextOut(int x, int y, const QString& text);
  int TextHeight(const QString& text) const;
  int TextWidth(const QString& text) const;

private:
  QPainter& painter_;
  QRect printRect_;
  double scale_ = 1;
  bool scaleKnown_ = false;
  QPoint penPos_;
  TColor fontColor_ = clBlack;
};
