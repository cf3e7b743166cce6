/*
 * Tests the settings layer from single options up to the global settings object. A TQvIniFile ties
 * one section to one file and must be opened before use; the free functions take the file, section
 * and key on each call. Tests write a file by hand, read it through the layer, then look at the
 * raw text, since other readers depend on its exact form. Names are matched without regard to
 * case, for files too. QvGlobals is shared by the whole process, so its test resets it at the end.
 */
#include "core/settings/qvinifile.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <gtest/gtest.h>

#include "support/commalocale.h"
#include "core/text/numberhelpers.h"
#include "support/testsupport.h"

namespace {
// For okReal the default is an integer count of tenths, so 25 means 2.5. The stored text is the
// number itself and is not scaled.
constexpr TOptionRec kScale{okReal, "Scale", 25};
constexpr TOptionRec kStored{okReal, "Stored", 25};
constexpr TOptionRec kPct{okPercent, "Pct", 10};
constexpr TOptionRec kLength{0, "Length", 14};
constexpr TOptionRec kFlag{1, "Flag", 0};

TEST(QvIniFile, OptionRecords)
{
  const TTempRoot root;
  root.WriteFile("VuZezo.Ini",
                 "[StudyOptions]\nStored=1.5\nComma=2,5\nLength=abc\nFlag=1\nWord=True\n");
  const TCommaLocale comma;
  TQvIniFile opts("studyoptions", "VuZezo.Ini");
  opts.Open();
  EXPECT_FLOAT_EQ(opts.ReadOptionReal(kScale), 2.5f);
  EXPECT_EQ(opts.ReadOptionText(kScale), "2.5");
  EXPECT_FLOAT_EQ(opts.ReadOptionReal(kStored), 1.5f);
  EXPECT_FLOAT_EQ(opts.ReadOptionReal({okReal, "Comma", 0}), 2.5f);
  // Text that is present but unreadable gives 0, not the record's default of 0.7. Integers, on the
  // next line, fall back to their default instead.
  EXPECT_FLOAT_EQ(opts.ReadOptionReal({okReal, "Word", 7}), 0.0f);  // unreadable text
  EXPECT_EQ(opts.ReadOptionInt(kLength), 14);                       // not a number
  EXPECT_EQ(opts.ReadOptionText(kPct), "10");
  EXPECT_TRUE(opts.ReadOptionFlag(kFlag));
  // Only the stored number counts: "True" reads as false even though the default is 1. The default
  // applies only when the key is missing.
  EXPECT_FALSE(opts.ReadOptionFlag({1, "Word", 1}));
  EXPECT_FALSE(opts.ReadOptionFlag({1, "Missing", 0}));
  EXPECT_TRUE(opts.ReadOptionFlag({1, "Missing", 1}));

  // The percent kind loses its blank and sign on writing, so "12 %" is stored as "12".
  opts.WriteOptionText(kPct, "12 %");
  opts.WriteOptionText(kLength, "2 0");  // only the percent kind is cleaned
  opts.WriteOptionInt({0, "Count", 0}, -3);
  opts.WriteBool("On", true);
  opts.WriteString("Name", "a b");
  opts.Close();

  const TIniFile raw(root.FilePath("VuZezo.Ini"));
  EXPECT_EQ(raw.ReadString("StudyOptions", "Pct", ""), "12");
  EXPECT_EQ(raw.ReadString("StudyOptions", "Length", ""), "2 0");
  EXPECT_EQ(raw.ReadString("StudyOptions", "Count", ""), "-3");
  EXPECT_EQ(raw.ReadString("StudyOptions", "On", ""), "1");

  // A different spelling of the file name must find the existing file; the listing below shows
  // that no second file was made.
  TQvIniFile again("StudyOptions", "VUZEZO.INI");
  again.Open();
  EXPECT_TRUE(again.ReadBool("on"));
  EXPECT_EQ(again.ReadString("NAME"), "a b");
  EXPECT_EQ(QDir(root.Path()).entryList({"*.ini"}, QDir::Files, QDir::Name),
            QStringList({"VuZezo.Ini"}));
}

TEST(QvIniFile, ClosedWrapperLogsAndGivesDefaults)
{
  const TTempRoot root;
  TLogCapture log;
  TQvIniFile opts("s", "QV.INI");
  // Open was not called, so reads give the record's default and writes are dropped. The caller
  // gets no error back, only a line in the log.
  EXPECT_EQ(opts.ReadOptionInt(kLength), 14);
  EXPECT_FLOAT_EQ(opts.ReadOptionReal(kScale), 2.5f);
  opts.WriteOptionInt(kLength, 3);
  EXPECT_TRUE(log.ContainsLevel(llError));
  EXPECT_FALSE(QFile::exists(root.FilePath("QV.INI")));
}

TEST(QvIniFile, FloatsReadEitherMarkInAnyLocale)
{
  const TTempRoot root;
  const TCommaLocale comma;
  TIniFile ini(root.FilePath("VuZezo.Ini"));
  IniWriteFloat(ini, "f", "a", 1.5);
  IniWriteFloat(ini, "f", "b", -0.0625);
  IniWriteFloat(ini, "f", "c", 12345678.1234);
  EXPECT_EQ(ini.ReadString("f", "a", ""), "1.500");
  // Rounded to three decimals, with the half going away from zero.
  EXPECT_EQ(ini.ReadString("f", "b", ""), "-0.063");
  // Ten significant digits are kept before the three decimals are laid out: 12345678.1234 becomes
  // 12345678.12 and is then padded to 12345678.120.
  EXPECT_EQ(ini.ReadString("f", "c", ""), "12345678.120");
  ASSERT_TRUE(ini.WriteString("f", "comma", "1,500"));
  ASSERT_TRUE(ini.WriteString("f", "bad", "1.2.3"));
  EXPECT_DOUBLE_EQ(IniReadFloat(ini, "f", "a", 9), 1.5);
  EXPECT_DOUBLE_EQ(IniReadFloat(ini, "f", "comma", 9), 1.5);
  EXPECT_DOUBLE_EQ(IniReadFloat(ini, "f", "missing", 9), 9.0);
  // Only a missing key yields the default. Unreadable text throws, unlike ReadOptionReal, so
  // callers must be ready for EConvertError.
  EXPECT_THROW(IniReadFloat(ini, "f", "bad", 9), EConvertError);
}

TEST(QvIniFile, ListSections)
{
  const TTempRoot root;
  // Four shapes of a list section: complete, declared empty by -1, without a "last item", and with
  // a repeated key. The second and third load as empty even though key 0 is there.
  root.WriteFile("QV.INI",
                 "[three]\n0=a\n1=b\n2=c\nlast item=2\nSorted=1\n"
                 "[none]\n0=x\nlast item=-1\n"
                 "[nolast]\n0=x\n"
                 "[twice]\n0=first\n 0 =second\n1=b\nLAST ITEM=1\n");
  // Old contents, to show that loading replaces the list.
  QStringList items{"old"};
  // The first line of a key counts, keys without regard to case or blanks.
  LoadIniList("twice", items);
  EXPECT_EQ(items, QStringList({"first", "b"}));
  EXPECT_TRUE(LoadIniList("THREE", items));
  EXPECT_EQ(items, QStringList({"a", "b", "c"}));
  EXPECT_FALSE(LoadIniList("none", items));
  EXPECT_TRUE(items.isEmpty());
  LoadIniList("nolast", items);
  EXPECT_TRUE(items.isEmpty());
  items = {"z"};
  AppendIniList("three", items);
  EXPECT_EQ(items, QStringList({"z", "a", "b", "c"}));

  // "C" matches the stored "c" without regard to case, so the entry moves to the front in its new
  // spelling and the list does not grow.
  AddToMruList("three", "C");
  LoadIniList("three", items);
  EXPECT_EQ(items, QStringList({"C", "a", "b"}));
  AddToMruList("fresh", "first");
  LoadIniList("fresh", items);
  EXPECT_EQ(items, QStringList({"first"}));

  // Saving a shorter list must remove the old keys 1 and 2 as well; the key listing below shows
  // that none remain. Sorted is written even when it is false.
  SaveIniList("three", {"only"}, false);
  EXPECT_FALSE(LoadIniList("three", items));
  EXPECT_EQ(items, QStringList({"only"}));
  EXPECT_EQ(TIniFile(root.FilePath("QV.INI")).ReadSection("three"),
            QStringList({"0", "last item", "Sorted"}));
}

// A "last item" far beyond the keys of a damaged section reads the items that are
// there instead of running up to the count.
TEST(QvIniFile, ListSectionWithDamagedLastItem)
{
  const TTempRoot root;
  // In "huge" the count is the largest 32-bit signed value, so a loop up to it would take very
  // long and i + 1 would overflow.
  root.WriteFile("QV.INI",
                 "[huge]\n0=a\n1=b\nlast item=2147483647\n"
                 "[gap]\n0=a\n2=c\nlast item=2\nSorted=1\n");
  const TLogCapture log;
  QStringList items;
  LoadIniList("huge", items);
  EXPECT_EQ(items, QStringList({"a", "b"}));
  EXPECT_TRUE(log.Contains("huge"));
  // Rewriting the list also replaces the damaged count, so the section loads normally from then
  // on.
  AddToMruList("huge", "new");
  LoadIniList("huge", items);
  EXPECT_EQ(items, QStringList({"new", "a", "b"}));

  // A gap inside a sound count still reads as an empty item.
  LoadIniList("gap", items);
  EXPECT_EQ(items, QStringList({"a", "", "c"}));
}

TEST(QvIniFile, PathsFontsAndSingleKeys)
{
  const TTempRoot root;
  // The file exists in lower case, so later writes to the main settings file must go into it; the
  // listing at the end shows just two files.
  root.WriteFile("qv.ini", "[Fonts]\nfontName=Sans\nfontSize=11\nfontColor=255\nbold=1\n");
  WritePathSetting("Export", "/home/u/export");
  EXPECT_EQ(ReadPathSetting("export"), "/home/u/export");
  EXPECT_EQ(ReadPathSetting("none"), "");
  EXPECT_EQ(ReadIniString(QvIniName(), "PATHS", "Export", "d"), "/home/u/export");

  QFont font;
  // An arbitrary value that shows whether the colour was set or left alone.
  int32_t color = 12345;
  SetFontFromIni(font, color, "fonts");
  EXPECT_EQ(font.family(), "Sans");
  EXPECT_EQ(font.pointSize(), 11);
  EXPECT_EQ(color, 255);
  EXPECT_TRUE(font.bold());
  EXPECT_FALSE(font.italic());
  color = 12345;
  // Without the section the font falls back to Tahoma 7, neither bold nor italic, but the colour
  // keeps whatever the caller passed in, so the caller must set it beforehand.
  SetFontFromIni(font, color, "NoFont");
  EXPECT_EQ(font.family(), "Tahoma");
  EXPECT_EQ(font.pointSize(), 7);
  EXPECT_EQ(color, 12345);
  EXPECT_FALSE(font.bold());

  WriteIniInteger("VuZezo.Ini", "a", "n", 42);
  WriteIniBool("VuZezo.Ini", "a", "b", true);
  WriteIniString("VuZezo.Ini", "a", "s", "1,0.618");
  EXPECT_EQ(ReadIniInteger("VUZEZO.INI", "A", "N", 0), 42);
  EXPECT_TRUE(ReadIniBool("VuZezo.Ini", "a", "b", false));
  EXPECT_EQ(ReadIniString("VuZezo.Ini", "a", "s", ""), "1,0.618");
  WriteGlobalInt("x", "i", 5);
  WriteGlobalBool("x", "b", false);
  EXPECT_EQ(ReadGlobalInt("X", "I", 0), 5);
  EXPECT_FALSE(ReadGlobalBool("x", "b", true));
  EXPECT_EQ(QDir(root.Path()).entryList(QDir::Files, QDir::Name), QStringList({"VuZezo.Ini", "qv.ini"}));
}

TEST(QvIniFile, WritesThatWouldPlantOtherEntriesAreRefusedAndLogged)
{
  const TTempRoot root;
  const QByteArray before = "[a]\nx=1\n[b]\ny=2\n";
  root.WriteFile("QV.INI", before);
  // Reads the file anew on each call, so every comparison sees what is on disk at that point.
  const auto stored = [&] {
    QFile f(root.FilePath("QV.INI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  TLogCapture log;
  TQvIniFile a("a", "QV.INI");
  a.Open();
  // Written as is, this text would become three lines, and the last two would read as a real
  // section and key, changing y in [b].
  a.WriteString("note", "first line\n[b]\ny=injected");
  EXPECT_TRUE(log.Contains("Settings write refused"));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(ReadIniString("QV.INI", "b", "y", "?"), "2");
  a.Close();

  // Emptied so that the count below covers only the next five calls.
  log.Clear();
  // Each call breaks the file's syntax in one place: a bracket in a section name, an equals sign
  // in a key, line breaks in list items, and a key that starts like a comment. A refused list is
  // dropped whole, so "one" is not stored either.
  WriteIniString("QV.INI", "s]t", "k", "v");
  WriteGlobalBool("a", "k=v", true);
  AddToMruList("recent", "two\nlines");
  SaveIniList("recent", {"one", "two\r\n[b]"}, false);
  WritePathSetting(";comment", "/tmp");
  EXPECT_EQ(log.Lines().size(), 5u);
  for (const TCapturedLine& line : log.Lines())
    EXPECT_TRUE(line.text.startsWith("Settings write refused")) << line.text.toStdString();
  EXPECT_EQ(stored(), before);
}

TEST(QvGlobalsTest, DefaultsSettersAndReload)
{
  const TTempRoot root;
  root.WriteFile("QV.INI", "[options]\nUseSnap=0\nComputationUpdateInterval=250\n[eSignal]\nCPUSleep=3\n");
  // Values that differ from the defaults, to show that loading resets fields without a stored key
  // instead of leaving them as they are.
  QvGlobals.BarCount = 7;
  QvGlobals.MaxBars = 8;
  QvGlobals.LastPrice = false;
  LoadQvGlobals();
  const TQvGlobals d;
  EXPECT_EQ(QvGlobals.BarCount, 100);
  EXPECT_EQ(QvGlobals.MaxBars, 100);
  EXPECT_FALSE(QvGlobals.LimitLiveBarsOnLoad);
  EXPECT_TRUE(QvGlobals.LastPrice);
  EXPECT_FALSE(QvGlobals.UseSnap);
  EXPECT_EQ(QvGlobals.ComputationUpdateInterval, 250);
  EXPECT_EQ(QvGlobals.CPUSleep, 3);
  EXPECT_EQ(QvGlobals.CPUSharing, d.CPUSharing);
  EXPECT_EQ(QvGlobals.MessageQueueSize, 4000);
  EXPECT_EQ(QvGlobals.TickServerQueueSize, 1000);
  EXPECT_FALSE(QvGlobals.LineLabelsWanted);

  // The setters change the field and the file in one call. The plain flags below are assigned
  // first and then saved, and the save takes its value from the field.
  SetLiveBarCount(250);
  SetTimerVisible(false);
  QvGlobals.AlertPopUp = false;
  SaveAlertPopUp();
  QvGlobals.LineLabelsWanted = true;
  SaveLineLabelsWanted();
  EXPECT_EQ(QvGlobals.BarCount, 250);
  EXPECT_FALSE(QvGlobals.TimerVisible);
  // The two flags have keys of their own.
  EXPECT_FALSE(ReadGlobalBool("Alerts", "popUp", true));
  EXPECT_TRUE(ReadGlobalBool("options", "LineLabelsWanted", false));

  // Back to the defaults in memory, so the values checked next can only come from the file.
  QvGlobals = TQvGlobals();
  LoadQvGlobals();
  EXPECT_EQ(QvGlobals.BarCount, 250);
  EXPECT_FALSE(QvGlobals.TimerVisible);
  EXPECT_FALSE(QvGlobals.AlertPopUp);
  EXPECT_TRUE(QvGlobals.LineLabelsWanted);
  EXPECT_FALSE(QvGlobals.UseSnap);
  // Later tests in the same process would otherwise see this test's settings.
  QvGlobals = TQvGlobals();
}
}  // namespace
