/*
 * Checks the text form of dated entries: one line holds a date with an optional time, a text, a
 * colour name and a width, split by commas or tabs. Single lines are parsed first, then a whole
 * text whose own format line decides how its dates are read, and last the writer, whose lines go
 * back through the parser. An empty format stands for the built-in date forms.
 */
#include <gtest/gtest.h>

#include "core/text/datefile.h"
#include "core/time/datetime.h"

TEST(DateFileLine, ReadsEveryDateFormWithAndWithoutTimes)
{
  // Each row is read with 0x123456 as the default colour, so that value means the colour field was
  // empty or unknown. A width of 9, an empty one and z all give 1. A written 12:00 AM still counts
  // as a time: dateOnly is false although the value equals the plain date.
  struct {
    const char* format;
    const char* line;
    TDateTime date;
    bool dateOnly;
    TColor color;
    int width;
  } cases[] = {
    {"", "1/15/2004 10:30:00 AM,Full moon,Red,2", EncodeDateTime(2004, 1, 15, 10, 30), false, 0x0000FF, 2},
    {"", "2004-01-15 14:05,x,red,3", EncodeDateTime(2004, 1, 15, 14, 5), false, 0x0000FF, 3},
    {"", "1/15/2004 2:05 PM\tx\tSKYBLUE\t9", EncodeDateTime(2004, 1, 15, 14, 5), false, 0xF0CAA6, 1},
    {"", "2004-01-15,x,,", EncodeDate(2004, 1, 15), true, 0x123456, 1},
    {"", "2004-01-15,x,NoSuchColour,z", EncodeDate(2004, 1, 15), true, 0x123456, 1},
    {"dd.mm.yyyy", "15.01.2004 12:00 AM,x,Grey,5", EncodeDate(2004, 1, 15), false, 0x808080, 5},
    {"dd.mm.yyyy", "15012004,x,Lime,1", EncodeDate(2004, 1, 15), true, 0x00FF00, 1},
    {"mm/dd/yyyy", "01/15/2004 23:59:59,x,DkGray,4", EncodeDateTime(2004, 1, 15, 23, 59, 59), false, 0x808080, 4},
    {"mm/dd/yyyy", "01152004 9:00,x,navy,1", EncodeDateTime(2004, 1, 15, 9, 0), false, 0x800000, 1},
  };
  for (const auto& c : cases) {
    TDateFileEntry e;
    ASSERT_TRUE(ParseDateFileLine(c.line, c.format, 0x123456, e)) << c.line;
    EXPECT_NEAR(e.Date, c.date, 1e-8) << c.line;
    EXPECT_EQ(e.DateOnly, c.dateOnly) << c.line;
    EXPECT_EQ(e.Color, c.color) << c.line;
    EXPECT_EQ(e.Width, c.width) << c.line;
    // Only the first row both starts with 1 and is red, and it alone holds Full moon.
    EXPECT_EQ(e.Text, c.line[0] == '1' && c.color == 0x0000FF ? "Full moon" : "x") << c.line;
  }
  // Month 13, hour 25, an unknown suffix, an empty date and hour 13 with PM each refuse the whole
  // line.
  for (const char* bad : {"13/45/2004,x", "2004-01-15 25:00,x", "2004-01-15 1:00 XM,x", ",x,Red,1",
                          "1/15/2004 13:00 PM,x"}) {
    TDateFileEntry e;
    EXPECT_FALSE(ParseDateFileLine(bad, "", 0, e)) << bad;
  }
}

TEST(DateFileLine, TextWithFormatLineCommentsAndBlankLines)
{
  // A bad date drops its own line and reading goes on, so two entries remain.
  const QString text = "' my dates\r\n\r\ndd.mm.yyyy\r\n  15.01.2004,a,Red,1\r\n'05.02.2004,skipped\r\n"
                       "99.99.2004,bad\r\n05.02.2004 10:00,b,Blue,2\r\n";
  EXPECT_EQ(DateFileFormat(text), "dd.mm.yyyy");
  const std::vector<TDateFileEntry> e = ParseDateFileText(text, 0);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Date, EncodeDate(2004, 1, 15));
  EXPECT_NEAR(e[1].Date, EncodeDateTime(2004, 2, 5, 10, 0), 1e-8);
  // A first line that is already an entry is not taken for a format.
  EXPECT_EQ(DateFileFormat("2004-01-01,x\r\n"), "");
}

TEST(DateFileLine, WrittenLinesReadBack)
{
  TDateFileEntry e;
  e.Date = EncodeDateTime(2004, 1, 15, 10, 30);
  e.DateOnly = false;
  e.Text = "Full moon";
  e.Color = 0x0000FF;
  e.Width = 2;
  EXPECT_EQ(DateFileLine(e, ""), "2004-01-15 10:30,Full moon,Red,2");
  EXPECT_EQ(DateFileLine(e, "dd.mm.yyyy"), "15.01.2004 10:30,Full moon,Red,2");
  // Text holding %1 must come out unchanged; with chained QString::arg calls a later value would
  // replace it.
  TDateFileEntry percent = e;
  percent.Text = "up %04 and %1";
  EXPECT_EQ(DateFileLine(percent, ""), "2004-01-15 10:30,up %04 and %1,Red,2");
  for (const char* format : {"", "dd.mm.yyyy", "mm/dd/yyyy", "yyyy-mm-dd"}) {
    TDateFileEntry back;
    // The default colour is 0, so a colour name that failed to read back would show.
    ASSERT_TRUE(ParseDateFileLine(DateFileLine(e, format), format, 0, back)) << format;
    EXPECT_NEAR(back.Date, e.Date, 1e-8) << format;
    EXPECT_EQ(back.Color, e.Color);
  }
  // A colour without a name is written empty; Grey and LtGray are only read.
  e.Color = 0x010203;
  e.DateOnly = true;
  EXPECT_EQ(DateFileLine(e, ""), "2004-01-15,Full moon,,2");
  EXPECT_EQ(ColorIdentifier(NamedColor("LtGray", 0)), "Silver");
  EXPECT_EQ(ColorIdentifier(NamedColor("Grey", 0)), "Gray");
}
