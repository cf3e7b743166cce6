/*
 * Draws a floating month calendar with its own cell painting and a button that returns to today.
 * Callers reach one shared window through Instance, which builds it on first use; FreeInstance
 * deletes it, and a later Instance call builds a new one. The window starts out on the current
 * date because its constructor runs GoToToday.
 */
#include "timing/dialogs/calendarform.h"

#include <QDate>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include "core/widgets/rollbar.h"

TQvCalendar::TQvCalendar(QWidget* parent) : QCalendarWidget(parent)
{
  setObjectName(QStringLiteral("Calendar"));
  setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setNavigationBarVisible(true);
  setGridVisible(false);
}

void TQvCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
  const QPalette& pal = palette();
  const QColor face = pal.color(QPalette::Button);
  painter->save();
  painter->fillRect(rect, face);
  // The button is drawn one pixel inside the cell, so a gap in the face colour separates
  // neighbours. The selected date is sunken, but only within the shown month; cells of other
  // months are flat either way.
  const QRect cell = rect.adjusted(1, 1, -1, -1);
  if (date.month() == monthShown() && date.year() == yearShown())
    qDrawWinButton(painter, cell, pal, date == selectedDate(), &pal.brush(QPalette::Button));
  else
    painter->fillRect(cell, pal.color(QPalette::Midlight));
  painter->setPen(Qt::black);
  painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
  painter->restore();
}

namespace {
TCalendarForm* calendarInstance = nullptr;
}

TCalendarForm* TCalendarForm::Instance()
{
  if (!calendarInstance)
    calendarInstance = new TCalendarForm;
  return calendarInstance;
}

void TCalendarForm::FreeInstance()
{
  delete calendarInstance;
  calendarInstance = nullptr;
}

TCalendarForm::TCalendarForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
  setObjectName(QStringLiteral("TCalendarForm"));
  setWindowTitle(QStringLiteral("Calendar"));
  rollBar_ = new TQvRollBar(this);
  rollBar_->SetCaption(QStringLiteral("Calendar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  calendar_ = new TQvCalendar(this);
  layout->addWidget(calendar_);
  today_ = new QPushButton(this);
  today_->setObjectName(QStringLiteral("Today"));
  today_->setFlat(true);
  today_->setToolTip(QStringLiteral("Go to today"));
  layout->addWidget(today_);
  connect(today_, &QPushButton::clicked, this, &TCalendarForm::GoToToday);
  GoToToday();
  resize(260, 230);
}

void TCalendarForm::GoToToday()
{
  // The date is read anew and the button text rewritten here, so the label is as recent as the
  // last call.
  const QDate today = QDate::currentDate();
  today_->setText(QStringLiteral("Today: %1").arg(today.toString(QStringLiteral("M/d/yyyy"))));
  calendar_->setSelectedDate(today);
  calendar_->showToday();
}
