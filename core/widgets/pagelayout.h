#pragma once
// One-page print layouts of report and statistics windows: positions as
// percents of the page height, stops in inches, text right-aligned or centred
// on a base line.

#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

class TPageLayout {
public:
  TPageLayout(QPaintDevice& device, QPainter& painter) : device_(device), painter_(painter) {}

  int Width() const { return device_.width(); }
  int Height() const { return device_.height(); }
  int Inches(double in) const { return int(in * device_.logicalDpiX()); }
  int Percent(double pct) const { return int(Height() * pct / 100.0); }
  // The height of "Q" in the painter's font.
  int LineHeight() const { return painter_.fontMetrics().boundingRect(QStringLiteral("Q")).height() + 2; }

  void DrawRight(const QString& text, int right, int baseline) const
  {
    painter_.drawText(right - painter_.fontMetrics().horizontalAdvance(text), baseline, text);
  }
  void DrawCentred(const QString& text, int baseline) const
  {
    painter_.drawText((Width() - painter_.fontMetrics().horizontalAdvance(text)) / 2, baseline, text);
  }

private:
  QPaintDevice& device_;
  QPainter& painter_;
};
