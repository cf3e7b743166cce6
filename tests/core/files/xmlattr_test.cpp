/*
 * Checks the helpers that read and write typed XML attributes and whole documents through pugixml.
 * The read tests share one parsed element whose attributes cover good and bad spellings, and pass
 * a default that differs from the good values, so a fallback is visible. The write tests set
 * attributes, check the stored text and read it back with the matching reader. The document tests
 * load and save files in a temporary root and look at the log after failures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <QFile>
#include <QLocale>

#include "core/files/xmlattr.h"
#include "support/testsupport.h"

namespace {

// One element holding every attribute of the read tables below.
class XmlAttrRead : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* text =
        "<e empty='' word='abc' utf='Z\xC3\xBCrich' "
        "i1='-3' i2='12x' i3=' 7 ' i4='+4' i5='1.5' i6='99999999999' "
        "b1='1' b2='0' b3='-1' b4='True' b5='false' b6='TRUE' b7='yes' b8='2,5' "
        "f1='1,5' f2='1.5' f3='-2,25' f4='1.000,5' f5='abc' f6='1e3' f7='nan' f8=' 2.5 ' "
        "c1='255' c2='-16777201' c3='4278190095' c4='4294967296' c5='red' "
        "ch='Hello'/>";
    // A failed assertion here keeps the test body from running, so no test works on an empty
    // element.
    ASSERT_TRUE(doc_.load_string(text));
    e_ = doc_.child("e");
  }
  pugi::xml_document doc_;
  // Only a handle into doc_, valid as long as that document lives.
  pugi::xml_node e_;
};

TEST_F(XmlAttrRead, StringsAndCharacters)
{
  EXPECT_EQ(XmlAttrStr(e_, "word", "d"), "abc");
  EXPECT_EQ(XmlAttrStr(e_, "utf", "d"), QString::fromUtf8("Z\xC3\xBCrich"));
  // An empty text counts as missing and gives the default.
  EXPECT_EQ(XmlAttrStr(e_, "empty", "d"), "d");
  EXPECT_EQ(XmlAttrStr(e_, "missing", "d"), "d");
  EXPECT_EQ(XmlAttrStr(pugi::xml_node(), "word", "d"), "d");

  EXPECT_EQ(XmlAttrChar(e_, "ch", 'x'), QChar('H'));
  // Unlike the string reader, this gives the zero character for an empty or missing attribute. The
  // default is used only when the node itself is null.
  EXPECT_EQ(XmlAttrChar(e_, "empty", 'x'), QChar(0));
  EXPECT_EQ(XmlAttrChar(e_, "missing", 'x'), QChar(0));
  EXPECT_EQ(XmlAttrChar(pugi::xml_node(), "ch", 'x'), QChar('x'));
}

TEST_F(XmlAttrRead, IntegersAndColours)
{
  struct Case { const char* name; int32_t expected; };
  // A sign and surrounding blanks are accepted. Trailing letters, a fraction or a number too large
  // for 32 bits give the default 42, not a partly read value.
  const Case ints[] = {{"i1", -3}, {"i2", 42}, {"i3", 7}, {"i4", 4}, {"i5", 42},
                       {"i6", 42}, {"empty", 42}, {"missing", 42}};
  for (const auto& c : ints)
    EXPECT_EQ(XmlAttrInt(e_, c.name, 42), c.expected) << c.name;

  // Colours may also be stored unsigned: 4278190095 - 4294967296 = -16777201, the same 32 bits as
  // c2. 4294967296 itself needs a 33rd bit and falls back to the default.
  const Case colours[] = {{"c1", 255}, {"c2", -16777201}, {"c3", -16777201},
                          {"c4", 0x123456}, {"c5", 0x123456}, {"missing", 0x123456}};
  for (const auto& c : colours)
    EXPECT_EQ(XmlAttrColor(e_, c.name, 0x123456), c.expected) << c.name;
}

TEST_F(XmlAttrRead, BooleansOfEachForm)
{
  struct Case { const char* name; int expected; };  // -1: the default
  // Numbers other than zero are true, including -1 and "2,5"; the words true and false are read in
  // either case.
  const Case cases[] = {{"b1", 1}, {"b2", 0}, {"b3", 1}, {"b4", 1}, {"b5", 0}, {"b6", 1},
                        {"b7", -1}, {"b8", 1}, {"empty", -1}, {"missing", -1}};
  for (const auto& c : cases) {
    // Both defaults are tried, since with one alone a fallback could pass for a value that was
    // read.
    for (bool def : {false, true}) {
      const bool expected = c.expected < 0 ? def : c.expected == 1;
      EXPECT_EQ(XmlAttrBool(e_, c.name, def), expected) << c.name << " default " << def;
    }
  }
}

TEST_F(XmlAttrRead, FloatsWithEitherMarkInAnyLocale)
{
  const QLocale old;
  // German writes the decimal mark as a comma, so a reader that followed the default locale would
  // get "1.5" wrong.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case { const char* name; double expected; };
  // Either mark works alone, but "1.000,5" has both and is refused, as is "nan", although many
  // number parsers accept it.
  const Case cases[] = {{"f1", 1.5}, {"f2", 1.5}, {"f3", -2.25}, {"f4", -9},
                        {"f5", -9}, {"f6", 1000}, {"f7", -9}, {"f8", 2.5},
                        {"empty", -9}, {"missing", -9}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(XmlAttrFloat(e_, c.name, -9), c.expected) << c.name;
  QLocale::setDefault(old);
}

TEST(XmlAttrWrite, NumbersInTheCLocaleAndRoundTrip)
{
  const QLocale old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("e");
  XmlSetAttrFloat(e, "d", 1.5);
  XmlSetAttrFloat(e, "tenth", 0.1);
  // Widened to double, 1.1f is about 1.10000002384. The text expected below is "1.1", so the
  // writer has to use the short form that still identifies the float.
  XmlSetAttrFloat(e, "single", 1.1f);
  XmlSetAttrFloat(e, "big", -12345.678901234);
  XmlSetAttrBool(e, "t", true);
  XmlSetAttrBool(e, "f", false);
  XmlSetAttrInt(e, "i", -7);
  XmlSetAttrColor(e, "c", -16777201);
  XmlSetAttrStr(e, "s", QString::fromUtf8("a\xC3\xA9<\"&"));
  XmlSetAttrInt(e, "i", 8);  // replaces, does not add a second attribute
  QLocale::setDefault(old);

  EXPECT_STREQ(e.attribute("d").value(), "1.5");
  EXPECT_STREQ(e.attribute("tenth").value(), "0.1");
  EXPECT_STREQ(e.attribute("single").value(), "1.1");
  EXPECT_STREQ(e.attribute("t").value(), "1");
  EXPECT_STREQ(e.attribute("f").value(), "0");
  int count = 0;
  // Counted by walking the attributes, because a lookup by name returns only the first and would
  // hide a duplicate.
  for (pugi::xml_attribute a : e.attributes())
    count += QByteArray(a.name()) == "i";
  EXPECT_EQ(count, 1);

  pugi::xml_document back;
  // The special characters in "s" are escaped in this text and restored by the parser.
  ASSERT_TRUE(back.load_string(XmlDocumentText(doc).constData()));
  const pugi::xml_node b = back.child("e");
  EXPECT_EQ(XmlAttrFloat(b, "big", 0), -12345.678901234);
  // The text "1.1" reads as the double 1.1, which differs from the widened float; rounding it back
  // to float makes them equal.
  EXPECT_EQ(static_cast<float>(XmlAttrFloat(b, "single", 0)), 1.1f);
  EXPECT_EQ(XmlAttrInt(b, "i", 0), 8);
  EXPECT_EQ(XmlAttrColor(b, "c", 0), -16777201);
  EXPECT_EQ(XmlAttrStr(b, "s", ""), QString::fromUtf8("a\xC3\xA9<\"&"));
  EXPECT_TRUE(XmlAttrBool(b, "t", false));
  EXPECT_FALSE(XmlAttrBool(b, "f", true));
}

TEST(XmlAttrDate, NewAndOlderFormsAreRead)
{
  const TDateTime def = -1;
  struct Case { const char* text; const char* older; TDateTime expected; };
  // ISO text needs no pattern, but its parts must have full width, so "2024-3-5" fails. The third
  // argument of a row is the older pattern; a time may follow it in 24-hour or AM/PM form, and
  // "yy" also takes a year of four digits.
  const Case cases[] = {
      {"2024-03-05", "", EncodeDate(2024, 3, 5)},
      {"2024-03-05 14:30", "", EncodeDateTime(2024, 3, 5, 14, 30)},
      {"2024-03-05T14:30:15", "", EncodeDateTime(2024, 3, 5, 14, 30, 15)},
      {"3/5/2024", "M/d/yyyy", EncodeDate(2024, 3, 5)},
      {"3/5/2024 14:30", "M/d/yyyy", EncodeDateTime(2024, 3, 5, 14, 30)},
      {"3/5/2024 2:30:10 PM", "M/d/yy", EncodeDateTime(2024, 3, 5, 14, 30, 10)},
      {"05.03.2024", "dd.MM.yy", EncodeDate(2024, 3, 5)},
      {"2024-02-30", "", def},
      {"2024-03-05 24:00", "", def},
      {"2024-3-5", "", def},
      {"3/5/2024", "dd.MM.yyyy", def},
      {"yesterday", "M/d/yyyy", def},
      {"", "", def},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("e");
    e.append_attribute("d") = c.text;
    EXPECT_DOUBLE_EQ(XmlAttrDate(e, "d", def, QString::fromLatin1(c.older)), c.expected)
        << c.text << " / " << c.older;
  }
}

TEST(XmlAttrDate, WrittenAsIsoTextAndReadBack)
{
  struct Case { TDateTime t; bool withTime; const char* text; };
  // Seconds are written only when they are not zero. Times are rounded to the second, so
  // 23:59:59.999 carries over into midnight of the next day, while without a time the day is kept
  // as it is.
  const Case cases[] = {
      {EncodeDateTime(2024, 3, 5, 14, 30), false, "2024-03-05"},
      {EncodeDateTime(2024, 3, 5, 14, 30), true, "2024-03-05 14:30"},
      {EncodeDateTime(2024, 3, 5, 9, 5, 7), true, "2024-03-05 09:05:07"},
      {EncodeDateTime(2024, 3, 5, 23, 59, 59, 999), true, "2024-03-06 00:00"},
      {EncodeDate(1899, 12, 30), true, "1899-12-30 00:00"},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("e");
    XmlSetAttrDate(e, "d", c.t, c.withTime);
    EXPECT_STREQ(e.attribute("d").value(), c.text);
    const TDateTime back = XmlAttrDate(e, "d", -1);
    // Mirrors what the text can hold: whole seconds with a time, the whole day without one.
    const TDateTime expected =
        c.withTime ? std::round(c.t * kSecondsPerDay) / kSecondsPerDay : std::floor(c.t);
    // The unit is days, so 1e-9 is about 0.09 milliseconds, far below the one second that the text
    // resolves.
    EXPECT_NEAR(back, expected, 1e-9) << c.text;
  }
}

TEST(XmlAttrDate, DatesOutsideTheYearsOneToNineThousandNineHundredNinetyNine)
{
  // Written as the empty text, which reads as the default.
  const double refused[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e18,
                            EncodeDate(9999, 12, 31) + 1, EncodeDate(1, 1, 1) - 1};
  for (double t : refused) {
    for (bool withTime : {false, true}) {
      SCOPED_TRACE(t);
      EXPECT_TRUE(XmlDateText(t, withTime).isEmpty());
      pugi::xml_document doc;
      pugi::xml_node e = doc.append_child("e");
      XmlSetAttrDate(e, "d", t, withTime);
      EXPECT_STREQ(e.attribute("d").value(), "");
      EXPECT_EQ(XmlAttrDate(e, "d", -1), -1);
    }
  }
  // The last second of 9999 rounds into the year 10000 with a time.
  const TDateTime last = EncodeDateTime(9999, 12, 31, 23, 59, 59, 700);
  // Without a time the fraction is cut off, not rounded, so the day stays within range.
  EXPECT_EQ(XmlDateText(last, false), QStringLiteral("9999-12-31"));
  EXPECT_TRUE(XmlDateText(last, true).isEmpty());
  EXPECT_EQ(XmlDateText(EncodeDate(1, 1, 1), true), QStringLiteral("0001-01-01 00:00"));

  for (const char* text : {"0000-12-31", "10000-01-01", "-001-01-01"}) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("e");
    e.append_attribute("d") = text;
    EXPECT_EQ(XmlAttrDate(e, "d", -1), -1) << text;
    // The older pattern here has the same shape as the ISO form, so this second way of reading
    // must not let these years in either.
    EXPECT_EQ(XmlAttrDate(e, "d", -1, QStringLiteral("yyyy-MM-dd")), -1) << text;
  }
}

TEST(XmlDocument, NewDocumentIsTheDeclarationAlone)
{
  const auto doc = NewXmlDocument();
  EXPECT_EQ(XmlDocumentText(*doc), QByteArray("<?xml version=\"1.0\"?>\n"));
  doc->append_child("workspace").append_child("chart");
  EXPECT_EQ(XmlDocumentText(*doc),
            QByteArray("<?xml version=\"1.0\"?>\n<workspace>\n\t<chart />\n</workspace>\n"));
}

QByteArray ReadAll(const QString& path)
{
  QFile f(path);
  // The marker keeps a file that cannot be opened distinct from an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(XmlDocument, BrokenOrMissingFileLogsAndIsLeftAlone)
{
  TTempRoot root;
  // The element b is not closed before a ends, which makes the parse fail partway.
  const QByteArray broken = "<?xml version=\"1.0\"?>\n<a><b x='1'></a>\n";
  root.WriteFile("broken.xml", broken);
  TLogCapture log;
  pugi::xml_document doc;
  EXPECT_FALSE(XmlLoadFile(root.FilePath("broken.xml"), doc));
  EXPECT_TRUE(log.ContainsLevel(llError));
  EXPECT_TRUE(log.Contains("broken.xml"));
  // pugixml can leave the nodes parsed before an error in the document, so a failed load has to
  // clear them.
  EXPECT_FALSE(doc.first_child());
  EXPECT_EQ(ReadAll(root.FilePath("broken.xml")), broken);

  log.Clear();
  EXPECT_FALSE(XmlLoadFile(root.FilePath("none.xml"), doc));
  EXPECT_TRUE(log.Contains("none.xml"));
  EXPECT_FALSE(QFile::exists(root.FilePath("none.xml")));
}

TEST(XmlDocument, SaveReplacesTheFileWholeAndLoadsBack)
{
  TTempRoot root;
  const QString path = root.FilePath("ws.xml");
  root.WriteFile("ws.xml", "old contents");
  // A reader that holds the old file keeps seeing it whole: the new text goes to
  // another file that is renamed over the name, the old one is never truncated.
  QFile reader(path);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

  auto doc = NewXmlDocument();
  pugi::xml_node r = doc->append_child("root");
  XmlSetAttrFloat(r, "price", 2.5);
  ASSERT_TRUE(XmlSaveFile(*doc, path));

  EXPECT_EQ(reader.readAll(), QByteArray("old contents"));
  // Hidden files are listed too, so a temporary file left over from the save would show up.
  EXPECT_EQ(QDir(root.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"ws.xml"}));
  pugi::xml_document back;
  ASSERT_TRUE(XmlLoadFile(path, back));
  EXPECT_DOUBLE_EQ(XmlAttrFloat(back.child("root"), "price", 0), 2.5);

  TLogCapture log;
  // Missing folders are not created for the caller; the save fails and logs an error.
  EXPECT_FALSE(XmlSaveFile(*doc, root.FilePath("no/such/folder/ws.xml")));
  EXPECT_TRUE(log.ContainsLevel(llError));
}

}  // namespace
