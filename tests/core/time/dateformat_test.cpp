/*
 * Checks the formatting of date and time values by pattern and the reading of the date forms used
 * in files. A table runs the patterns with the default settings, a second test changes a copy of
 * those settings, and the last one reads good and bad texts and feeds formatted text back to the
 * reader. Expected values are built with the Encode functions, so the tests also depend on those
 * being right.
 */
#include <gtest/gtest.h>

#include "core/time/dateformat.h"

TEST(DateFormat, PatternsWithDefaultSettings)
{
  // Single-digit parts and 45 milliseconds show the difference between padded and plain forms: zzz
  // gives 045 and z gives 45.
  const TDateTime morning = EncodeDateTime(2024, 3, 5, 9, 7, 3, 45);   // a Tuesday
  const TDateTime evening = EncodeDateTime(2001, 12, 25, 21, 30, 0);
  struct Case { const char* format; TDateTime t; const char* text; };
  // An m right after an hour means minutes, so h:mm gives 9:07, but after nn it is the month
  // again. Hour 0 is written as 12 AM. The c pattern leaves out a time of zero, and also the date
  // when the value is only a time. Quoted text is copied as it is, and an unclosed quote runs to
  // the end.
  const Case cases[] = {
      {"dmmmyy", morning, "5Mar24"},
      {"ddd d-mmm-yyyy", morning, "Tue 5-Mar-2024"},
      {"dddd dd mmmm", evening, "Tuesday 25 December"},
      {"yyyy-mm-dd", morning, "2024-03-05"},
      {"mm/dd/yyyy", morning, "03/05/2024"},
      {"dd", morning, "05"},
      {"mmm", morning, "Mar"},
      {"mmmm", morning, "March"},
      {"m/d/yy", evening, "12/25/01"},
      {"YYYY-MM-DD", evening, "2001-12-25"},
      {"h:nn", morning, "9:07"},
      {"hh:nn:ss", morning, "09:07:03"},
      {"hh:nn:ss.zzz", morning, "09:07:03.045"},
      {"s.z", morning, "3.45"},
      {"h:mm", morning, "9:07"},
      {"hh mm", morning, "09 07"},
      {"h:nn m", morning, "9:07 3"},
      {"h:nn am/pm", evening, "9:30 pm"},
      {"h:nn AM/PM", morning, "9:07 AM"},
      {"h:nn Am/Pm", evening, "9:30 Pm"},
      {"h:nn a/p", evening, "9:30 p"},
      {"hh:nn ampm", EncodeTime(0, 15), "12:15 AM"},
      {"h ampm", EncodeTime(12, 0), "12 PM"},
      {"hh", evening, "21"},
      {"c", evening, "12/25/2001 9:30:00 PM"},
      {"c", EncodeDate(2001, 12, 25), "12/25/2001"},
      {"c", EncodeTime(9, 30), "9:30:00 AM"},
      {"", EncodeDate(2001, 12, 25), "12/25/2001"},
      {"ddddd", evening, "12/25/2001"},
      {"dddddd", evening, "Tuesday, December 25, 2001"},
      {"t", evening, "9:30 PM"},
      {"tt", evening, "9:30:00 PM"},
      {"'Week of' d mmm", evening, "Week of 25 Dec"},
      {"\"dd\" dd", evening, "dd 25"},
      {"yyyy\"-h-\"mm", evening, "2001-h-12"},
      {"d mmm 'unclosed", evening, "25 Dec unclosed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.format, c.t), QString(c.text)) << c.format;
}

TEST(DateFormat, SettingsDriveSeparatorsNamesAndNestedFormats)
{
  TFormatSettings fs = DefaultFormatSettings();
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.DateSeparator = '.';
  fs.TimeSeparator = '-';
  // Both name lists count from 0, so 11 is December, and with Sunday as 0 the 2 is Tuesday.
  fs.ShortMonthNames[11] = "Dez";
  fs.ShortDayNames[2] = "Di";
  const TDateTime t = EncodeDateTime(2001, 12, 25, 21, 30, 5);
  // The c pattern expands to the short date and long time formats, whose / and : are then replaced
  // by the separators set above.
  EXPECT_EQ(FormatDateTime("c", t, fs), QString("25.12.2001 21-30-05"));
  EXPECT_EQ(FormatDateTime("ddd d-mmm-yyyy", t, fs), QString("Di 25-Dez-2001"));
  // A quoted slash is plain text and isn't replaced by the date separator.
  EXPECT_EQ(FormatDateTime("yyyy'/'mm", t, fs), QString("2001/12"));
  // The defaults are untouched by a changed copy.
  EXPECT_EQ(FormatDateTime("c", t), QString("12/25/2001 9:30:05 PM"));
}

TEST(DateFormat, ParseFileDateTime)
{
  struct Case { const char* text; TDateTime expected; };
  const Case good[] = {
      {"2001-12-25", EncodeDate(2001, 12, 25)},
      {"2001-12-25 09:30", EncodeDateTime(2001, 12, 25, 9, 30)},
      {"2001-12-25 9:30:15", EncodeDateTime(2001, 12, 25, 9, 30, 15)},
      {" 2024-02-29 ", EncodeDate(2024, 2, 29)},
      {"12/25/2001", EncodeDate(2001, 12, 25)},
      {"3/5/2024", EncodeDate(2024, 3, 5)},
      {"03/05/2024 16:00", EncodeDateTime(2024, 3, 5, 16, 0)},
  };
  for (const auto& c : good) {
    const auto t = ParseFileDateTime(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    // Values count in days, so 1e-9 is about 0.09 milliseconds.
    EXPECT_NEAR(*t, c.expected, 1e-9) << c.text;
  }
  // With slashes the month comes first, so 25/12/2001 has no valid month. The year needs four
  // digits, and text after the date is refused unless it is a time.
  const char* bad[] = {"", "2001-13-01", "2023-02-29", "2001-12-25 24:00", "2001-12-25 10:60",
                       "25/12/2001", "2001/12/25", "20011225", "2001-12-25x", "12/25/01"};
  for (const char* b : bad)
    EXPECT_FALSE(ParseFileDateTime(b).has_value()) << b;

  // What the formatter writes for files, the reader takes back.
  const TDateTime t = EncodeDateTime(2040, 7, 1, 23, 59, 59);
  EXPECT_NEAR(*ParseFileDateTime(FormatDateTime("yyyy-mm-dd hh:nn:ss", t)), t, 1e-9);
}
