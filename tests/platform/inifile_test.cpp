#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {
class IniFileTest : public ::testing::Test {
protected:
  QString PathOf(const QString& name) const { return dir_.filePath(name); }
  void Put(const QString& name, const QByteArray& data) const
  {
    QFile f(PathOf(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QByteArray Get(const QString& name) const
  {
    QFile f(PathOf(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList Entries() const
  {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir dir_;
};

const QByteArray kSample =
    "; tool settings\n"
    "[CT2Ratios]\n"
    "R1=1,0.618\n"
    "r1=0,9.999\n"
    "Line Color = 255 \n"
    "quote=\"a b\"\n"
    "odd line without equals\n"
    "[ct2ratios]\n"
    "R2=second section is never seen\n"
    "[Other]\n"
    "Empty=\n";

TEST_F(IniFileTest, LookupIgnoresCaseAndFirstMatchWins)
{
  Put("a.ini", kSample);
  const TIniFile ini(PathOf("a.ini"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"CT2Ratios", "R1", "1,0.618"},
      {"ct2RATIOS", "r1", "1,0.618"},
      {"CT2Ratios", "Line Color", "255"},
      {"CT2Ratios", "LINE COLOR", "255"},
      {"CT2Ratios", "quote", "\"a b\""},
      {"CT2Ratios", "R2", "dflt"},
      {"CT2Ratios", "odd line without equals", "dflt"},
      {"Other", "Empty", ""},
      {"Other", "R1", "dflt"},
      {"Missing", "R1", "dflt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), QString(c.expected))
        << c.section << " / " << c.key;
  EXPECT_EQ(ini.ReadSection("ct2ratios"), QStringList({"R1", "r1", "Line Color", "quote"}));
  EXPECT_EQ(ini.ReadSections(), QStringList({"CT2Ratios", "Other"}));
  EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"Empty="}));
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  EXPECT_TRUE(ini.ValueExists("other", "empty"));
  EXPECT_FALSE(ini.ValueExists("Other", "R1"));
}

TEST_F(IniFileTest, IntegerAndBoolText)
{
  Put("n.ini",
      "[n]\nplain=12\nblanks= -3 \nhex=$FF\nchex=0x10\nword=abc\nempty=\ntrue=True\nzero=0\ntwo=2\n"
      "huge=99999999999\nnegmin=-$80000000\nneghex=-0x10\n");
  const TIniFile ini(PathOf("n.ini"));
  struct Case {
    const char* key;
    int32_t value;
  } ints[] = {{"plain", 12}, {"blanks", -3}, {"hex", 255}, {"chex", 16}, {"word", 7},
              {"empty", 7},  {"true", 7},    {"huge", 7},  {"none", 7},
              {"negmin", INT32_MIN}, {"neghex", -16}};
  for (const Case& c : ints)
    EXPECT_EQ(ini.ReadInteger("n", c.key, 7), c.value) << c.key;
  EXPECT_FALSE(ini.ReadBool("n", "zero", true));
  EXPECT_TRUE(ini.ReadBool("n", "two", false));
  EXPECT_TRUE(ini.ReadBool("n", "true", true));
  EXPECT_FALSE(ini.ReadBool("n", "true", false));
  EXPECT_TRUE(ini.ReadBool("n", "none", true));
}

TEST_F(IniFileTest, WriteKeepsLinesCommentsAndOrder)
{
  Put("w.ini", kSample);
  TIniFile ini(PathOf("w.ini"));
  ASSERT_TRUE(ini.WriteString("ct2ratios", "R1", "0,1.272"));   // replaces, keeps its spelling
  ASSERT_TRUE(ini.WriteString("CT2Ratios", "UseInternal", "True"));  // new key in the section
  ASSERT_TRUE(ini.WriteInteger("New Section", "Count", -4));
  ASSERT_TRUE(ini.WriteBool("Other", "Flag", true));
  const QByteArray expected =
      "; tool settings\n"
      "[CT2Ratios]\n"
      "R1=0,1.272\n"
      "r1=0,9.999\n"
      "Line Color = 255 \n"
      "quote=\"a b\"\n"
      "odd line without equals\n"
      "UseInternal=True\n"
      "[ct2ratios]\n"
      "R2=second section is never seen\n"
      "[Other]\n"
      "Empty=\n"
      "Flag=1\n"
      "\n"
      "[New Section]\n"
      "Count=-4\n";
  EXPECT_EQ(Get("w.ini"), expected);
  EXPECT_EQ(Entries(), QStringList({"w.ini"}));  // no temporary file left behind
}

TEST_F(IniFileTest, EntriesThatWouldNotReadBackAreRefused)
{
  const QByteArray before = "[a]\nx=1\n[b]\ny=2\n";
  struct TCase {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"a", "note", "first line\n[b]\ny=injected"},
      {"a", "note", "cr\rline"},
      {"a", "no\nte", "v"},
      {"a\n[b", "y", "v"},
      {"a", "k=v", "1"},
      {"a", "[b]", "1"},
      {"a", " ;comment", "1"},
      {"a", "", "1"},
      {"a", "  ", "1"},
      {"s]t", "k", "1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    Put("r.ini", before);
    TIniFile ini(PathOf("r.ini"));
    EXPECT_FALSE(TIniFile::EntryProblem(c.section, c.key, c.value).isEmpty());
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_FALSE(ini.WriteSection(c.section, {{"ok", "1"}, {c.key, c.value}}, true));
    EXPECT_EQ(Get("r.ini"), before);
    EXPECT_EQ(ini.ReadString("b", "y", "?"), "2");
  }
  // A NUL in the value, a byte order mark starting the key.
  Put("r.ini", before);
  TIniFile ini(PathOf("r.ini"));
  EXPECT_FALSE(ini.WriteString("a", QString(QChar(0xFEFF)) + "key", "1"));
  EXPECT_EQ(Get("r.ini"), before);
  EXPECT_FALSE(ini.WriteString("a", "x", QString("a") + QChar(0) + "b"));
  EXPECT_EQ(Get("r.ini"), before);
  // What the format holds is still written: blanks, "=" and ";" inside a value,
  // "[" inside a section name.
  EXPECT_TRUE(ini.WriteString("a", "x", "a = b; [c]"));
  EXPECT_TRUE(ini.WriteString("x[y", "my key", "1"));
  EXPECT_EQ(ini.ReadString("a", "x", "?"), "a = b; [c]");
  EXPECT_EQ(ini.ReadString("x[y", "my key", "?"), "1");
}

TEST_F(IniFileTest, WritesKeepEachLinesOwnEnding)
{
  struct TCase {
    QByteArray before, after;
  } cases[] = {
      // One CR LF line among LF lines; a new key takes the end of the line before it.
      {"[a]\r\nx=1\n[b]\ny=2\n", "[a]\r\nx=5\nnew=7\n[b]\ny=2\n"},
      {"[a]\nx=1\r\n[b]\r\ny=2\r\n", "[a]\nx=5\r\nnew=7\r\n[b]\r\ny=2\r\n"},
      // A last line without an end gets the one before it.
      {"[a]\r\nx=1", "[a]\r\nx=5\r\nnew=7\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.before.toStdString());
    Put("m.ini", c.before);
    TIniFile ini(PathOf("m.ini"));
    ASSERT_TRUE(ini.WriteString("a", "x", "5"));
    ASSERT_TRUE(ini.WriteString("a", "new", "7"));
    EXPECT_EQ(Get("m.ini"), c.after);
  }
  // A new section after CR LF lines is written with CR LF.
  Put("m.ini", "[a]\r\nx=1\r\n");
  TIniFile ini(PathOf("m.ini"));
  ASSERT_TRUE(ini.WriteString("c", "z", "1"));
  EXPECT_EQ(Get("m.ini"), QByteArray("[a]\r\nx=1\r\n\r\n[c]\r\nz=1\r\n"));
}

TEST_F(IniFileTest, EraseAndDelete)
{
  Put("e.ini", "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\nX=3\r\n[b]\r\nz=1\r\n[a]\r\nw=9\r\n");
  TIniFile ini(PathOf("e.ini"));
  EXPECT_EQ(ini.ReadString("a", "x", ""), "1");  // a leading byte-order mark is not part of the name
  ASSERT_TRUE(ini.DeleteKey("a", "X"));
  EXPECT_EQ(ini.ReadSection("A"), QStringList({"y"}));
  ASSERT_TRUE(ini.EraseSection("A"));
  EXPECT_FALSE(ini.SectionExists("a"));
  EXPECT_EQ(ini.ReadSections(), QStringList({"b"}));
  // Line ends of the file are kept.
  EXPECT_EQ(Get("e.ini"), QByteArray("[b]\r\nz=1\r\n"));
}

TEST_F(IniFileTest, SeesAnotherProgramsRewriteAndDoesNotClobberIt)
{
  Put("s.ini", "[s]\na=1\n");
  TIniFile ini(PathOf("s.ini"));
  EXPECT_EQ(ini.ReadString("s", "a", ""), "1");
  // Another program replaces the file with the same size and then a longer one.
  Put("s.ini", "[s]\na=2\n");
  EXPECT_EQ(ini.ReadString("s", "a", ""), "2");
  Put("s.ini", "[s]\na=2\nb=other\n");
  EXPECT_EQ(ini.ReadString("s", "b", ""), "other");
  Put("s.ini", "[s]\na=2\nb=other\nc=late\n");
  ASSERT_TRUE(ini.WriteString("s", "d", "ours"));
  EXPECT_EQ(Get("s.ini"), QByteArray("[s]\na=2\nb=other\nc=late\nd=ours\n"));
}

TEST_F(IniFileTest, FileNameIgnoresCaseAndMissingFolderIsCreated)
{
  Put("QV.ini", "[x]\nk=v\n");
  TIniFile upper(PathOf("QV.INI"));
  EXPECT_EQ(upper.ReadString("X", "K", ""), "v");
  ASSERT_TRUE(upper.WriteString("x", "n", "1"));
  Put("VuZezo.INI", "");
  TIniFile mixed(PathOf("VuZezo.Ini"));
  ASSERT_TRUE(mixed.WriteString("t", "k", "2"));
  EXPECT_EQ(TIniFile(PathOf("vuzezo.ini")).ReadString("T", "k", ""), "2");
  EXPECT_EQ(Entries(), QStringList({"QV.ini", "VuZezo.INI"}));
  EXPECT_EQ(Get("QV.ini"), QByteArray("[x]\nk=v\nn=1\n"));

  TIniFile missing(PathOf("sub/deeper/new.ini"));
  EXPECT_EQ(missing.ReadString("a", "b", "dflt"), "dflt");
  ASSERT_TRUE(missing.WriteString("a", "b", "c"));
  EXPECT_EQ(Get("sub/deeper/new.ini"), QByteArray("[a]\nb=c\n"));
}
// The case-blind lookup of a missing name is kept while the folder is
// unchanged; a file made, renamed or removed in an old folder is still seen.
TEST_F(IniFileTest, CaseBlindLookupFollowsChangesOfAnOldFolder)
{
  const QByteArray folder = QFile::encodeName(dir_.path());
  auto age = [&folder] {
    struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.constData(), times, 0), 0);
  };
  const QString asked = PathOf("Settings.Ini");
  age();
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "none");
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "none");   // answered from the kept lookup
  Put("SETTINGS.INI", "[s]\nk=first\n");
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "first");
  age();
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "first");
  ASSERT_TRUE(QFile::rename(PathOf("SETTINGS.INI"), PathOf("settings.ini")));
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "first");
  age();
  ASSERT_TRUE(QFile::remove(PathOf("settings.ini")));
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "none");
  // A folder changed within the last second is listed again on every read.
  Put("settings.INI", "[s]\nk=second\n");
  EXPECT_EQ(TIniFile(asked).ReadString("s", "k", "none"), "second");
}

// A file that exists but cannot be read is never replaced by a write: the write
// would otherwise keep only its own key.
TEST_F(IniFileTest, UnreadableFileIsNotReplacedByAWrite)
{
  const QByteArray original = "[keep]\na=1\nb=2\n";
  Put("u.ini", original);
  const QByteArray file = QFile::encodeName(PathOf("u.ini"));
  // Root reads every file: act as an unprivileged user who may write the folder.
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
  ASSERT_EQ(::chmod(file.constData(), root ? 0600 : 0200), 0);
  struct TRestore {
    bool root;
    ~TRestore()
    {
      if (root)
        (void)::seteuid(0);
    }
  } restore{root};
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  TIniFile ini(PathOf("u.ini"));
  EXPECT_EQ(ini.ReadString("keep", "a", "dflt"), "dflt");
  EXPECT_FALSE(ini.WriteString("keep", "c", "3"));
  EXPECT_FALSE(ini.EraseSection("keep"));
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  ASSERT_EQ(::chmod(file.constData(), 0600), 0);
  EXPECT_EQ(Get("u.ini"), original);
}
}  // namespace
