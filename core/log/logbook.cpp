/*
 * Turns log texts into stamped entries and counts the text lines they fill. Both Add overloads end
 * in the one taking a time, which clears an overfull book first and tells the caller, so that a
 * view of it can be cleared too.
 */
#include "core/log/logbook.h"

#include <QLocale>
#include <QRegularExpression>

#include "core/log/log.h"

namespace {
// Empty text counts as one line. CR LF is one break, LF CR two: "a\r\nb" gives 2, "a\n\rb" gives
// 3.
int CountLines(const QString& text)
{
  int lines = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n')) {
      ++lines;
    } else if (c == QLatin1Char('\r')) {
      ++lines;
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        ++i;
    }
  }
  return lines;
}
}  // namespace

QColor TLogBook::LevelColour(int level)
{
  switch (level) {
    case llError:
      return QColor(255, 0, 0);
    case llDebug:
      return QColor(128, 0, 0);
    case llTrace:
      return QColor(192, 192, 192);
    default:
      return QColor(0, 0, 0);
  }
}

QString TLogBook::TimeStamp(const QDateTime& when)
{
  const QLocale locale = QLocale::system();
  // Qt's long time format carries the zone name ("t"); the stamp does not.
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(zone);
  return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(when.time(), timeFormat.trimmed());
}

QString TLogBook::LineText(const TLogEntry& entry)
{
  return entry.stamp + QLatin1Char('\t') + entry.text;
}

bool TLogBook::Add(int level, const QString& text)
{
  return Add(level, text, QDateTime::currentDateTime());
}

bool TLogBook::Add(int level, const QString& text, const QDateTime& when)
{
  // The count is tested before adding: a book at 500 still takes the line, and at 501 the next
  // call clears it.
  const bool cleared = lineCount_ > kMaxLines;
  if (cleared)
    Clear();
  TLogEntry entry{level, TimeStamp(when), text};
  lineCount_ += CountLines(LineText(entry));
  entries_.push_back(std::move(entry));
  return cleared;
}

void TLogBook::Clear()
{
  entries_.clear();
  lineCount_ = 0;
}
