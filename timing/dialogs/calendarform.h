#pragma once
// The calendar palette: a month calendar under a roll-up bar, its day cells
// drawn as buttons of the shown month and flat cells of the neighbouring ones.

#include <QCalendarWidget>
#include <QWidget>

class QPushButton;
class TQvRollBar;

class TQvCalendar : public QCalendarWidget {
  Q_OBJECT
public:
  explicit TQvCalendar(QWidget* parent = nullptr);

protected:
  void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

class TCalendarForm : public QWidget {
  Q_OBJECT
public:
  static TCalendarForm* Instance();
  static void FreeInstance();

  TQvCalendar* Calendar() const { return calendar_; }
  TQvRollBar* RollBar() const { return rollBar_; }
  QPushButton* TodayButton() const { return today_; }
  // Selects today's date and shows its month.
  void GoToToday();

private:
  explicit TCalendarForm(QWidget* parent = nullptr);

  TQvRollBar* rollBar_ = nullptr;
  TQvCalendar* calendar_ = nullptr;
  QPushButton* today_ = nullptr;
};
