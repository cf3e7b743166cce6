#include "core/widgets/colorbutton.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>

namespace {

constexpr int kNoCell = 22;
constexpr int kOwnCell = 20;

TColor FromRgb(uint32_t rgb)
{
  return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

}  // namespace

const std::array<TColor, 20>& ColorButtonPalette()
{
  static const std::array<TColor, 20> palette = [] {
    const uint32_t rgb[20] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xC0DCC0, 0x000000, 0x800000,
                              0x008000, 0x000080, 0xA6CAF0, 0xC0C0C0, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                              0xFFFBF0, 0x808080, 0x808000, 0x008080, 0x800080, 0xA0A0A4};
    std::array<TColor, 20> out{};
    for (int i = 0; i < 20; ++i)
      out[size_t(i)] = FromRgb(rgb[i]);
    return out;
  }();
  return palette;
}

int ColorButtonCell(TColor color)
{
  const auto& palette = ColorButtonPalette();
  for (int i = 0; i < 20; ++i)
    if (palette[size_t(i)] == color)
      return i;
  return kOwnCell;
}

// ---- TWin95ColorButton

TWin95ColorButton::TWin95ColorButton(QWidget* parent) : QWidget(parent)
{
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(46, 24);
}

void TWin95ColorButton::SetColor(TColor color)
{
  if (color == color_)
    return;
  color_ = color;
  emit ColorChanged();
  update();
}

QWidget* TWin95ColorButton::OpenBox()
{
  auto* box = new TPopUpColorBox(this);
  const QRect button(mapToGlobal(QPoint(0, 0)), size());
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  box->move(TPopUpColorBox::Placement(button, box->size(), area));
  box->show();
  box->activateWindow();
  emit Clicked();
  return box;
}

void TWin95ColorButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  const QRect face = rect().adjusted(4, 4, -14, -4);
  painter.setPen(Qt::black);
  painter.setBrush(isEnabled() ? ColorToQColor(color_) : palette().button().color());
  painter.drawRect(face.adjusted(0, 0, -1, -1));
  // The drop-down triangle at the right edge.
  const int cx = width() - 8, cy = height() / 2;
  painter.setBrush(isEnabled() ? Qt::black : Qt::gray);
  painter.setPen(Qt::NoPen);
  const QPoint tri[3] = {QPoint(cx - 3, cy - 1), QPoint(cx + 3, cy - 1), QPoint(cx, cy + 2)};
  painter.drawPolygon(tri, 3);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TWin95ColorButton::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !isEnabled())
    return;
  setFocus();
  pressed_ = true;
  update();
}

void TWin95ColorButton::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !pressed_)
    return;
  pressed_ = false;
  update();
  if (rect().contains(event->position().toPoint()))
    OpenBox();
}

void TWin95ColorButton::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    pressed_ = true;
    update();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenBox();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TWin95ColorButton::keyReleaseEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && pressed_) {
    pressed_ = false;
    update();
    OpenBox();
  } else {
    QWidget::keyReleaseEvent(event);
  }
}

// ---- TPopUpColorBox

TPopUpColorBox::TPopUpColorBox(TWin95ColorButton* owner)
  : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner)
{
  setObjectName(QStringLiteral("PopUpColorBox"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setFixedSize(78, 128);
  selected_ = ColorButtonCell(owner->Color());
  ownCell_ = selected_ == kOwnCell;
  more_ = new QPushButton(owner->ButtonCaption(), this);
  more_->setGeometry(3, 101, 53, 22);
  more_->setFlat(true);
  more_->setFocus();
  connect(more_, &QPushButton::clicked, this, &TPopUpColorBox::More);
}

QRect TPopUpColorBox::CellRect(int cell)
{
  if (cell == kOwnCell)
    return QRect(58, 106, 16, 16);
  return QRect(4 + (cell / 5) * 18, 4 + (cell % 5) * 18, 16, 16);
}

int TPopUpColorBox::CellAt(const QPoint& p) const
{
  for (int i = 0; i < 20; ++i)
    if (CellRect(i).contains(p))
      return i;
  if (ownCell_ && CellRect(kOwnCell).contains(p))
    return kOwnCell;
  return -1;
}

QPoint TPopUpColorBox::Placement(const QRect& button, const QSize& box, const QRect& screen)
{
  QPoint at(button.left(), button.bottom() + 1);
  if (at.y() + box.height() > screen.bottom() + 1)
    at.setY(button.top() - box.height());
  if (at.x() + box.width() > screen.right() + 1)
    at.setX(screen.right() + 1 - box.width());
  if (at.x() < screen.left())
    at.setX(screen.left());
  return at;
}

void TPopUpColorBox::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  const auto& colors = ColorButtonPalette();
  auto cell = [&](int i, TColor c) {
    const QRect r = CellRect(i);
    const bool marked = i == selected_ || i == hovered_;
    painter.setPen(marked ? Qt::black : Qt::darkGray);
    painter.setBrush(ColorToQColor(c));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (marked) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(Qt::white);
      painter.drawRect(r.adjusted(1, 1, -2, -2));
      painter.setPen(Qt::black);
      painter.drawRect(r.adjusted(2, 2, -3, -3));
    }
  };
  for (int i = 0; i < 20; ++i)
    cell(i, colors[size_t(i)]);
  if (ownCell_)
    cell(kOwnCell, owner_->Color());
  painter.setPen(palette().dark().color());
  painter.drawLine(4, 96, 74, 96);
  painter.setPen(palette().light().color());
  painter.drawLine(4, 97, 74, 97);
}

void TPopUpColorBox::mouseMoveEvent(QMouseEvent* event)
{
  const int c = CellAt(event->position().toPoint());
  const int h = c < 0 ? kNoCell : c;
  if (h != hovered_) {
    hovered_ = h;
    update();
  }
}

void TPopUpColorBox::mousePressEvent(QMouseEvent* event)
{
  if (!rect().contains(event->position().toPoint())) {
    close();
    return;
  }
  pressedCell_ = CellAt(event->position().toPoint());
}

void TPopUpColorBox::mouseReleaseEvent(QMouseEvent* event)
{
  const int c = CellAt(event->position().toPoint());
  if (c < 0 || c != pressedCell_)
    return;  // pressed on one cell and released on another: nothing is picked
  const TColor chosen = c == kOwnCell ? owner_->Color() : ColorButtonPalette()[size_t(c)];
  owner_->SetColor(chosen);
  close();
}

void TPopUpColorBox::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape)
    close();
  else
    QWidget::keyPressEvent(event);
}

void TPopUpColorBox::More()
{
  hide();
  TColor color = owner_->Color();
  bool ok = false;
  if (owner_->AskColor) {
    ok = owner_->AskColor(color);
  } else {
    QColorDialog dialog(ColorToQColor(color), owner_);
    int i = 0;
    for (const QString& c : owner_->ColorDlgCustomColors())
      if (i < QColorDialog::customCount())
        QColorDialog::setCustomColor(i++, QColor::fromString(c));
    ok = dialog.exec() == QDialog::Accepted;
    if (ok)
      color = QColorToColor(dialog.selectedColor());
  }
  if (ok)
    owner_->SetColor(color);
  emit owner_->Clicked();
  close();
}
