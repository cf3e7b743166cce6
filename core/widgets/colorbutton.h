#pragma once
// The colour picker button of every colour setting: a swatch of the colour
// that opens the colour dialog when clicked, on top of the button's window.

#include <QToolButton>

#include "core/text/colors.h"

class TColorButton : public QToolButton {
  Q_OBJECT
public:
  explicit TColorButton(QWidget* parent = nullptr, TColor color = 0);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // Opens the picker; true when a colour was chosen.
  bool Pick();

signals:
  void ColorChanged(TColor color);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TColor color_;
};
