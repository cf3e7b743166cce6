/*
 * Paints a row of flat tabs and lets the selected one be dragged to another place in the row. A
 * press goes on to QTabBar, which does the selecting; once the mouse has moved far enough,
 * mouseMoveEvent starts a drag marked with kChartTabMime. The drag handlers test for that mark,
 * and a drop moves whichever tab is current, so the index in the drag data is not read.
 */
#include "shell/main/chartstabbar.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

TChartsTabBar::TChartsTabBar(QWidget* parent) : QTabBar(parent)
{
  setObjectName(QStringLiteral("ChartsTabControl"));
  setToolTip(QStringLiteral("Select Chart"));
  setExpanding(false);
  setDrawBase(false);
  setMouseTracking(true);  // hot tracking
  setAcceptDrops(true);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
}

QSize TChartsTabBar::tabSizeHint(int index) const
{
  // Text width plus 12 pixels: a text 40 pixels wide gives a tab of 52.
  const int w = fontMetrics().horizontalAdvance(tabText(index)) + 12;
  return QSize(w, kTabHeight);
}

void TChartsTabBar::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.setPen(Qt::NoPen);
  const QPalette pal = QApplication::palette();
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    const bool selected = i == currentIndex();
    p.setBrush(selected ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
    p.drawRect(QRect(r.left(), r.top(), r.width(), kTabHeight));
    p.setPen(selected ? QColor(0, 0, 128) : QColor(Qt::black));
    p.drawText(QRect(r.left(), 0, r.width(), kTabHeight), Qt::AlignLeft | Qt::AlignTop, tabText(i));
    // Back to no pen, or the next tab's rectangle would get an outline.
    p.setPen(Qt::NoPen);
  }
}

void TChartsTabBar::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton) {
    // The selection stays: the rename is of the selected tab's window.
    event->accept();
    emit RenameRequested();
    return;
  }
  pressed_ = true;
  pressAt_ = event->position().toPoint();
  QTabBar::mousePressEvent(event);
}

void TChartsTabBar::mouseMoveEvent(QMouseEvent* event)
{
  QTabBar::mouseMoveEvent(event);
  // Mouse tracking also delivers moves with no button down, so a held button other than the right
  // one is required.
  if (!pressed_ || !(event->buttons() & ~Qt::RightButton))
    return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < kDragDistance)
    return;
  // Cleared before exec(), which blocks until the drag ends; the release may go to the drag
  // instead of mouseReleaseEvent.
  pressed_ = false;
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kChartTabMime), QByteArray::number(currentIndex()));
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction);
}

void TChartsTabBar::mouseReleaseEvent(QMouseEvent* event)
{
  pressed_ = false;
  QTabBar::mouseReleaseEvent(event);
}

bool TChartsTabBar::AcceptsDropAt(const QPoint& p) const
{
  const int i = tabAt(p);
  return i >= 0 && i != currentIndex();
}

bool TChartsTabBar::DropSelectedAt(const QPoint& p)
{
  if (!AcceptsDropAt(p))
    return false;
  // With tabs A B C D and A selected, a drop on C gives B C A D.
  moveTab(currentIndex(), tabAt(p));  // text and window go together; the windows stay
  update();
  return true;
}

void TChartsTabBar::dragEnterEvent(QDragEnterEvent* event)
{
  // The position is not tested yet: a drag can enter over its own tab, and ignoring the enter
  // would stop the move events that follow.
  if (event->mimeData()->hasFormat(QString::fromLatin1(kChartTabMime)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TChartsTabBar::dragMoveEvent(QDragMoveEvent* event)
{
  if (event->mimeData()->hasFormat(QString::fromLatin1(kChartTabMime)) &&
      AcceptsDropAt(event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TChartsTabBar::dropEvent(QDropEvent* event)
{
  if (event->mimeData()->hasFormat(QString::fromLatin1(kChartTabMime)) &&
      DropSelectedAt(event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}
