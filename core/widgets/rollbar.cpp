/*
 * Turns the owner widget into a frameless tool window and draws and serves a caption strip across
 * its top. An event filter on the owner keeps the strip as wide as the owner and repaints it when
 * activation changes. One layout routine yields the button cells for painting, for hit testing and
 * for the public rectangles, so a button reacts exactly where it is drawn. Rolling up stores the
 * height and its limits and hides the visible children; rolling down puts them back.
 */
#include "core/widgets/rollbar.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "core/widgets/workarea.h"

TRollBar::TRollBar(QWidget* owner) : QWidget(owner), owner_(owner)
{
  owner_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The top margin grows by the 13 pixels of the bar, so a layout in the owner starts below it.
  const QMargins m = owner_->contentsMargins();
  owner_->setContentsMargins(m.left(), m.top() + kBarHeight, m.right(), m.bottom());
  // The title is taken over once; a later change of the window title reaches the bar only through
  // SetCaption.
  caption_ = owner_->windowTitle();
  owner_->installEventFilter(this);
  // With this attribute Qt does not clear the background, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Place();
}

// No layout holds the bar, so its width is set by hand; raise keeps it above siblings created
// after it.
void TRollBar::Place()
{
  setGeometry(0, 0, owner_->width(), kBarHeight);
  raise();
}

bool TRollBar::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == owner_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    Place();
  // Tested on Show alone, so the user may still drag the palette out of the work area afterwards.
  if (watched == owner_ && event->type() == QEvent::Show && owner_->isWindow())
    KeepInWorkArea(owner_);
  if (watched == owner_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
    update();
  return QWidget::eventFilter(watched, event);
}

void TRollBar::SetCaption(const QString& caption)
{
  caption_ = caption;
  update();
}

void TRollBar::SetShowClose(bool on) { showClose_ = on; update(); }
void TRollBar::SetShowRollUp(bool on) { showRollUp_ = on; update(); }
void TRollBar::SetShowMinimize(bool on) { showMinimize_ = on; update(); }
void TRollBar::SetShowIcon(bool on) { showIcon_ = on; update(); }

void TRollBar::SetMinWidth(int v) { minWidth_ = v; ApplyLimits(); }
void TRollBar::SetMaxWidth(int v) { maxWidth_ = v; ApplyLimits(); }
void TRollBar::SetMinHeight(int v) { minHeight_ = v; ApplyLimits(); }
void TRollBar::SetMaxHeight(int v) { maxHeight_ = v; ApplyLimits(); }

// A limit of 0 stands for none: as a maximum it becomes QWIDGETSIZE_MAX, because a real maximum of
// 0 would squeeze the owner to nothing.
void TRollBar::ApplyLimits()
{
  owner_->setMinimumSize(std::max(0, minWidth_), std::max(0, minHeight_));
  owner_->setMaximumSize(maxWidth_ > 0 ? maxWidth_ : QWIDGETSIZE_MAX, maxHeight_ > 0 ? maxHeight_ : QWIDGETSIZE_MAX);
}

// Cells are counted from the right edge. At width 200, minimize covers x 153 to 167, roll-up 168
// to 182 and close 185 to 199. Without close, roll-up takes 185 to 199 and minimize moves to 170
// to 184. The close test must come first: with both hidden, minimize then inherits the place at
// the edge.
void TRollBar::LayOutButtons(QRect& minimize, QRect& rollUp, QRect& close) const
{
  const int w = width(), y = (height() - 13) / 2;
  // QRect counts both corner points as inside, hence right - 1 and y + 12 for a box 13 pixels
  // high.
  auto box = [y](int left, int right) { return QRect(QPoint(left, y), QPoint(right - 1, y + 12)); };
  minimize = box(w - 47, w - 32);
  rollUp = box(w - 32, w - 17);
  close = box(w - 15, w);
  if (!showClose_) {
    minimize = rollUp.translated(2, 0);
    rollUp = close;
    close = QRect();
  }
  if (!showRollUp_) {
    minimize = rollUp;
    rollUp = QRect();
  }
  if (!showMinimize_)
    minimize = QRect();
}

QRect TRollBar::MinimizeRect() const { QRect a, b, c; LayOutButtons(a, b, c); return a; }
QRect TRollBar::RollUpRect() const { QRect a, b, c; LayOutButtons(a, b, c); return b; }
QRect TRollBar::CloseRect() const { QRect a, b, c; LayOutButtons(a, b, c); return c; }
QRect TRollBar::IconRect() const { return showIcon_ ? QRect(0, 0, height(), height()) : QRect(); }

void TRollBar::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const bool active = owner_->isActiveWindow();
  const QPalette pal = palette();
  p.fillRect(rect(), active ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark));
  p.setPen(active ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Light));
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(10);
  p.setFont(f);
  int x = 1;
  if (showIcon_) {
    const QIcon icon = owner_->windowIcon().isNull() ? QApplication::windowIcon() : owner_->windowIcon();
    icon.paint(&p, IconRect());
    x = height() + 1;
  }
  // The text may run the full width; the button cells are filled after it and cover a long
  // caption.
  p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, caption_);
  QRect cells[3];
  LayOutButtons(cells[0], cells[1], cells[2]);
  for (int i = 0; i < 3; ++i) {
    const QRect r = cells[i];
    if (r.isEmpty())
      continue;
    const bool down = pressed_ == i;
    p.fillRect(r, pal.color(QPalette::Button));
    // Light upper and left edges with dark lower and right ones look raised; swapping the colours
    // makes the cell look pressed.
    p.setPen(down ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(pal.color(QPalette::ButtonText));
    const QPoint c = r.center() + (down ? QPoint(1, 1) : QPoint());
    if (i == 0) {
      p.drawLine(c.x() - 3, c.y() + 3, c.x() + 3, c.y() + 3);
    } else if (i == 1) {
      // Up when unrolled, down when rolled up.
      const int d = rolledUp_ ? 1 : -1;
      for (int k = 0; k < 3; ++k)
        p.drawLine(c.x() - k, c.y() - d * (1 - k), c.x() + k, c.y() - d * (1 - k));
    } else {
      p.drawLine(c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3);
      p.drawLine(c.x() - 3, c.y() + 3, c.x() + 3, c.y() - 3);
    }
  }
}

void TRollBar::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  QRect cells[3];
  LayOutButtons(cells[0], cells[1], cells[2]);
  if (cells[0].contains(at)) {
    pressed_ = 0;
    // repaint draws at once, where update would wait for the event loop, so the pressed look
    // appears before the action runs.
    repaint();
    owner_->showMinimized();
  } else if (cells[1].contains(at)) {
    pressed_ = 1;
    repaint();
    if (OnBeforeRollup)
      OnBeforeRollup();
    ToggleRollUp();
    if (OnAfterRollup)
      OnAfterRollup();
  } else if (cells[2].contains(at)) {
    pressed_ = 2;
    repaint();
    owner_->close();
  } else if (!IconRect().contains(at)) {
    // The window system moves the window if it can. Otherwise the bar does it: pressed at (510,
    // 305) with the owner at (500, 300), the offset is (10, 5), and a cursor at (530, 325) puts
    // the owner at (520, 320).
    QWindow* w = owner_->windowHandle();
    if (!(w && w->startSystemMove())) {
      dragging_ = true;
      dragOffset_ = event->globalPosition().toPoint() - owner_->pos();
    }
  } else if (popup_) {
    popup_->popup(mapToGlobal(rect().bottomLeft()));
  }
}

void TRollBar::mouseMoveEvent(QMouseEvent* event)
{
  if (dragging_)
    owner_->move(event->globalPosition().toPoint() - dragOffset_);
}

void TRollBar::mouseReleaseEvent(QMouseEvent*)
{
  dragging_ = false;
  pressed_ = -1;
  update();
}

void TRollBar::ToggleRollUp()
{
  if (!allowRollUp_)
    return;
  if (rolledUp_) {
    // The list holds guarded pointers, which turn null if a child was deleted while the palette
    // was rolled up.
    for (QWidget* w : hiddenByRollUp_)
      if (w)
        w->show();
    hiddenByRollUp_.clear();
    // The limits return before the resize, since the rolled-up maximum of 14 would otherwise clamp
    // the height.
    maxHeight_ = savedMaxHeight_;
    // The saved minimum comes back as it was, no limit included.
    minHeight_ = savedMinHeight_;
    ApplyLimits();
    owner_->resize(owner_->width(), savedHeight_);
    rolledUp_ = false;
  } else {
    // Saved before the limits are overwritten below; unrolling relies on all three values.
    savedHeight_ = owner_->height();
    savedMinHeight_ = minHeight_;
    savedMaxHeight_ = maxHeight_;
    // The palette's other widgets are hidden, so its layout does not hold it open.
    for (QObject* o : owner_->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      // Children already hidden are left out, so unrolling does not reveal them; the bar itself
      // and separate windows stay as they are.
      if (w && w != this && !w->isWindow() && w->isVisibleTo(owner_)) {
        hiddenByRollUp_ << w;
        w->hide();
      }
    }
    // Minimum and maximum are both 14, which fixes the height while rolled up; the width stays
    // adjustable.
    minHeight_ = kBarHeight + 1;
    maxHeight_ = minHeight_;
    ApplyLimits();
    owner_->resize(owner_->width(), kBarHeight + 1);
    rolledUp_ = true;
  }
  update();
}

TQvRollBar::TQvRollBar(QWidget* owner) : TRollBar(owner)
{
  SetAllowRollUp(true);
  SetShowClose(true);
  SetShowRollUp(true);
  SetShowIcon(false);
  SetShowMinimize(false);
  // Drops the window title that the base constructor took over.
  SetCaption(QString());
  show();
}
