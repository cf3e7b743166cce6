/*
 * Shows a colour as a swatch on a tool button and lets a click replace it through a dialog. A
 * picked colour and one set by code both pass through SetColor, which stores, repaints and
 * signals.
 */
#include "core/widgets/colorbutton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TColorButton::TColorButton(QWidget* parent, TColor color) : QToolButton(parent), color_(color)
{
  setMinimumSize(24, 18);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(this, &QToolButton::clicked, this, [this] { Pick(); });
}

void TColorButton::SetColor(TColor color)
{
  // An equal colour causes no signal, so a listener that sets the same colour back does not loop.
  if (color == color_)
    return;
  color_ = color;
  update();
  emit ColorChanged(color_);
}

bool TColorButton::Pick()
{
  // Parented to the button's window, so a stay-on-top palette keeps it on top.
  QColorDialog dialog(ColorToQColor(color_), window());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint, window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
    return false;
  SetColor(QColorToColor(dialog.selectedColor()));
  return true;
}

void TColorButton::paintEvent(QPaintEvent*)
{
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  // The outline reaches one pixel past the rectangle at right and bottom, so -5 there leaves the
  // same margin of 4 as the other sides.
  const QRect swatch = rect().adjusted(4, 4, -5, -5);
  p.fillRect(swatch, ColorToQColor(color_));
  p.setPen(Qt::black);
  p.drawRect(swatch);
}
