/*
 * Exercises the log's line store without a window. Entries go in through Add, and the tests read
 * back the line count, the entries, their colours and their stamped text. Add reports the limit
 * through its result, which is true on the call that empties the book before it stores the new
 * entry. The last test covers the debug switch, which is process-wide state set from the program
 * arguments, so it is turned off again at the end.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/log/log.h"
#include "core/log/logbook.h"

TEST(LogBook, LineAfterMoreThanFiveHundredClearsAndStandsAlone)
{
  TLogBook book;
  for (int i = 1; i <= 501; ++i)
    ASSERT_FALSE(book.Add(llInfo, QStringLiteral("line %1").arg(i))) << "line " << i;
  EXPECT_EQ(book.LineCount(), 501);
  EXPECT_EQ(book.Entries().size(), 501u);

  EXPECT_TRUE(book.Add(llError, QStringLiteral("line 502")));
  ASSERT_EQ(book.Entries().size(), 1u);
  EXPECT_EQ(book.LineCount(), 1);
  EXPECT_EQ(book.Entries().front().text, QStringLiteral("line 502"));
  EXPECT_EQ(book.Entries().front().level, llError);
}

TEST(LogBook, TextWithLineBreaksCountsEveryLine)
{
  TLogBook book;
  // 250 entries of two lines each fill 500 lines; one more passes the limit.
  for (int i = 0; i < 250; ++i)
    book.Add(llInfo, QStringLiteral("first\nsecond"));
  EXPECT_EQ(book.LineCount(), 500);
  // At exactly 500 lines the entry is accepted whole, and "\r\n" counts as one break, so the count
  // becomes 502.
  EXPECT_FALSE(book.Add(llInfo, QStringLiteral("a\r\nb")));
  EXPECT_EQ(book.LineCount(), 502);
  EXPECT_TRUE(book.Add(llInfo, QStringLiteral("alone")));
  EXPECT_EQ(book.Entries().size(), 1u);
}

TEST(LogBook, ColoursByLevel)
{
  const struct {
    int level;
    // Level 7 stands for a value outside the known levels, which falls back to black.
    QColor colour;
  } cases[] = {
      {llError, QColor(255, 0, 0)},       {llInfo, QColor(0, 0, 0)},
      {llWarning, QColor(0, 0, 0)},       {llDebug, QColor(128, 0, 0)},
      {llTrace, QColor(192, 192, 192)},   {7, QColor(0, 0, 0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TLogBook::LevelColour(c.level), c.colour) << "level " << c.level;
}

TEST(LogBook, LineIsStampTabText)
{
  TLogBook book;
  const QDateTime when(QDate(2023, 11, 6), QTime(13, 4, 27));
  book.Add(llWarning, QStringLiteral("disk low"), when);
  const TLogEntry& entry = book.Entries().front();
  EXPECT_EQ(TLogBook::LineText(entry), entry.stamp + QStringLiteral("\tdisk low"));
  // Short date, then a time with seconds and no zone name.
  EXPECT_TRUE(entry.stamp.startsWith(QLocale::system().toString(when.date(), QLocale::ShortFormat)))
      << entry.stamp.toStdString();
  // Minutes and seconds read the same on a 12-hour and a 24-hour clock, so this holds in either
  // kind of locale.
  EXPECT_TRUE(entry.stamp.contains(QStringLiteral("04:27"))) << entry.stamp.toStdString();
  EXPECT_FALSE(entry.stamp.endsWith(QLatin1Char(' ')));
  const QString zone = when.timeZoneAbbreviation();
  // Every string contains the empty string, so the check below would fail for a zone without an
  // abbreviation.
  if (!zone.isEmpty()) {
    EXPECT_FALSE(entry.stamp.contains(zone)) << entry.stamp.toStdString();
  }
}

TEST(LogBook, ClearEmptiesTheBook)
{
  TLogBook book;
  book.Add(llInfo, QStringLiteral("x"));
  book.Clear();
  EXPECT_TRUE(book.IsEmpty());
  EXPECT_EQ(book.LineCount(), 0);
}

TEST(LogDebugArguments, DebugAnyCaseInAnyArgument)
{
  const struct {
    QStringList args;
    bool on;
  } cases[] = {
      {{"/opt/tessaline/bin/Qv4"}, false},
      {{"/opt/tessaline/bin/Qv4", "debug"}, true},
      {{"/opt/tessaline/bin/Qv4", "x", "DeBuG"}, true},
      {{"DEBUG"}, true},  // the program path counts too
      {{"/opt/DEBUG"}, false},
      {{"Qv4", "-debug"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    // Starts from the opposite state, so a call that left the switch alone would be noticed.
    SetLogDebugEnabled(!c.on);
    EXPECT_EQ(InitLogDebugFromArguments(c.args), c.on) << c.args.join(' ').toStdString();
    EXPECT_EQ(LogDebugEnabled(), c.on);
  }
  SetLogDebugEnabled(false);
}
