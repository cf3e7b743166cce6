#pragma once
// The lines of the log window: time-stamped, coloured by level, cleared when the
// book grows past its limit.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <vector>

struct TLogEntry {
  int level = 0;
  QString stamp;  // date and time the line was added
  QString text;
};

class TLogBook {
public:
  // A book holding more lines than this is cleared before the next line.
  static constexpr int kMaxLines = 500;

  // Error red, debug maroon, trace silver, everything else black.
  static QColor LevelColour(int level);
  // The locale's short date and long time (without a time zone).
  static QString TimeStamp(const QDateTime& when);
  // Stamp, a tab and the text: the line as the window shows it.
  static QString LineText(const TLogEntry& entry);

  // Adds a line stamped now / at `when`. Returns true when the book was cleared
  // first.
  bool Add(int level, const QString& text);
  bool Add(int level, const QString& text, const QDateTime& when);
  void Clear();

  // Lines as a text area counts them: a text with line breaks takes several.
  int LineCount() const { return lineCount_; }
  bool IsEmpty() const { return entries_.empty(); }
  const std::vector<TLogEntry>& Entries() const { return entries_; }

private:
  std::vector<TLogEntry> entries_;
  int lineCount_ = 0;
};
