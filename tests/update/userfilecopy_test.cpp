#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <map>

#include "core/store/recordstore.h"
#include "platform/inifile.h"
#include "support/testsupport.h"
#include "update/filecopy.h"
#include "update/userfilecopy.h"
#include "update/updatefixture.h"

namespace {

struct TRun {
  QStringList statuses;
  QStringList errors;
  QStringList shown;
  bool ok = false;
};

TRun RunCopy(const QString& previous)
{
  TRun run;
  TUserFileCopyEvents e;
  e.status = [&](const QString& s) { run.statuses << s; };
  e.error = [&](const QString& s, bool) { run.errors << s; };
  e.processEvents = [] {};
  e.showMessage = [&](const QString& s) { run.shown << s; };
  TUserFileCopy copy(previous, e);
  run.ok = copy.CopyAll();
  EXPECT_EQ(copy.Errors(), run.errors);
  return run;
}

// Every file under a folder: tables by their layout and rows, others by bytes.
std::map<QString, QStringList> Snapshot(const QString& root)
{
  std::map<QString, QStringList> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = path.mid(root.size());
    files[rel] = path.endsWith(".cds") ? DumpTables(path) : QStringList{QString::fromLatin1(ReadBytes(path).toHex())};
  }
  return files;
}

QStringList Rows(const QString& path)
{
  return DumpTables(path).filter(QRegularExpression("^(?!schema )"));
}

class UserFileCopyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    MakePreviousInstall(t_);
    MakeNewInstall(t_);
  }
  TTwoInstalls t_;
  TLogCapture log_;
};

}  // namespace

TEST_F(UserFileCopyTest, CopiesEveryUserFileAndWidensTheTables)
{
  const QStringList oldCharts = Rows(t_.Old("db/Charts.cds"));
  const TRun run = RunCopy(t_.Previous());
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
  EXPECT_TRUE(run.shown.isEmpty());
  ASSERT_FALSE(run.statuses.isEmpty());
  EXPECT_EQ(run.statuses.last(), "Copy Complete !");

  for (const char* rel : {"Groups/Main.qvw", "Groups/Grains/Corn.qvw", "Groups/Metals/Gold.qvw",
                          "Groups/Metals/Old/Silver.qvw", "Dates/Cycles.txt", "QvSets/Fib.xml"})
    EXPECT_EQ(ReadBytes(t_.New(rel)), ReadBytes(t_.Old(rel))) << rel;
  // Into the new installation's folders as they are spelt there.
  EXPECT_EQ(ReadBytes(t_.New("sets/Default.set")), ReadBytes(t_.Old("Sets/Default.set")));
  EXPECT_EQ(ReadBytes(t_.New("sets/README")), ReadBytes(t_.Old("Sets/README")));
  EXPECT_EQ(ReadBytes(t_.New("templates/Plain.xml")), ReadBytes(t_.Old("Templates/Plain.xml")));
  EXPECT_FALSE(QFileInfo::exists(t_.New("db/notes.txt")));
  EXPECT_FALSE(QFileInfo::exists(t_.New("Groups.txt")));

  // Each file of the tree once, subfolders included.
  for (const char* name : {"Main.qvw", "Corn.qvw", "Gold.qvw", "Silver.qvw"})
    EXPECT_EQ(run.statuses.count(QString("Copying \\") + name), 1) << name;

  // One settings file each, under the new installation's spelling, holding the
  // old settings without the paths into the old installation.
  EXPECT_EQ(MatchingFiles(t_.Root(), "*.ini"), QStringList({"qv.ini", "VuZezo.Ini"}));
  TIniFile qv(t_.New("qv.ini"));
  EXPECT_FALSE(qv.ValueExists("Open", "DefaultWorkspace"));
  EXPECT_EQ(qv.ReadString("Portfolio", "LastPortfolio", ""), "3");
  EXPECT_FALSE(qv.SectionExists("Layout"));

  // Tables: copied whole, then widened with every row kept.
  EXPECT_EQ(Rows(t_.New("db/Pivots.cds")), Rows(t_.Old("db/Pivots.cds")));
  EXPECT_EQ(Rows(t_.New("db/Swings.cds")), Rows(t_.Old("db/Swings.cds")));
  EXPECT_EQ(Rows(t_.New("db/Charts.cds")), oldCharts);
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Dir"), "VARCHAR(254)");
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Name"), "VARCHAR(60)");
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "File"), "VARCHAR(60)");
  EXPECT_EQ(DeclaredType(t_.New("db/Symbols.cds"), "Symbols", "Symbol"), "VARCHAR(33)");
  EXPECT_EQ(Rows(t_.New("db/SymbolGroups.cds")), QStringList({"SymbolGroups: 1|Grains|0"}));
  EXPECT_EQ(DeclaredType(t_.New("db/ResturctureBackup/Charts.cds"), "Charts", "File"), "VARCHAR(40)");
}

TEST_F(UserFileCopyTest, MissingDatesFolderCopiesTheRestAndReportsIt)
{
  QDir(t_.Old("Dates")).removeRecursively();
  const TRun run = RunCopy(t_.Previous());
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.statuses.last(), "Copy Complete with errors.");
  EXPECT_EQ(run.errors, QStringList({"Path \"" + t_.Old("Dates") + "\" cannot be found."}));
  EXPECT_TRUE(QFileInfo::exists(t_.New("templates/Plain.xml")));
  EXPECT_TRUE(QFileInfo::exists(t_.New("VuZezo.Ini")));
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Dir"), "VARCHAR(254)");
}

TEST_F(UserFileCopyTest, SecondRunEndsWithTheSameFilesAndTables)
{
  ASSERT_TRUE(RunCopy(t_.Previous()).ok);
  const auto first = Snapshot(t_.Root());
  const TRun again = RunCopy(t_.Previous());
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(Snapshot(t_.Root()), first);
}

TEST_F(UserFileCopyTest, UnreadableFilesAreReportedAndTheRestIsDone)
{
  // A file under a table's name that is no table, between two good tables; and
  // a set file whose place in the new installation is taken by a folder.
  WriteBytes(t_.Old("db/Pivots.cds"), "\x03\x00 client data set of an older platform");
  QDir().mkpath(t_.New("sets/Default.set"));
  WriteBytes(t_.Old("Sets/Extra.set"), "1.618\n");
  const QStringList newPivots = DumpTables(t_.New("db/Pivots.cds"));

  const TRun run = RunCopy(t_.Previous());
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.statuses.last(), "Copy Complete with errors.");
  ASSERT_EQ(run.errors.size(), 2) << run.errors.join('\n').toStdString();
  EXPECT_TRUE(run.errors[0].contains("Pivots.cds"));
  EXPECT_TRUE(run.errors[1].contains("Default.set"));

  EXPECT_EQ(DumpTables(t_.New("db/Pivots.cds")), newPivots);
  EXPECT_EQ(Rows(t_.New("db/Swings.cds")), Rows(t_.Old("db/Swings.cds")));
  EXPECT_EQ(Rows(t_.New("db/Symbols.cds")), Rows(t_.Old("db/Symbols.cds")));
  EXPECT_EQ(ReadBytes(t_.New("sets/Extra.set")), "1.618\n");
  EXPECT_TRUE(QFileInfo::exists(t_.New("Groups/Metals/Old/Silver.qvw")));
  EXPECT_FALSE(TIniFile(t_.New("qv.ini")).ValueExists("Paths", "Capture"));
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Dir"), "VARCHAR(254)");
}

TEST_F(UserFileCopyTest, FailedTableChangeGoesOnWithTheNext)
{
  ASSERT_TRUE(RunCopy(t_.Previous()).ok);
  // The copied tables narrowed again, one of them holding a table under the rebuild's working name.
  QFile::remove(t_.New("db/Charts.cds"));
  QFile::remove(t_.New("db/Symbols.cds"));
  QFile::remove(t_.New("db/SymbolGroups.cds"));
  ExecOnFile(t_.New("db/Charts.cds"), NarrowChartsSql(30, 80, 40) + "CREATE TABLE Charts_restructured (x INTEGER);");
  ExecOnFile(t_.New("db/Symbols.cds"), "CREATE TABLE Symbols (SymbolNo INTEGER, Symbol VARCHAR(20));"
                                       "INSERT INTO Symbols VALUES (1, 'ZC #F');");
  ExecOnFile(t_.New("db/SymbolGroups.cds"), "CREATE TABLE SymbolGroups (GroupNo INTEGER);"
                                            "INSERT INTO SymbolGroups VALUES (4);");
  const QStringList charts = DumpTables(t_.New("db/Charts.cds"));

  QStringList shown;
  TUserFileCopyEvents e;
  e.showMessage = [&](const QString& s) { shown << s; };
  TUserFileCopy copy(t_.Previous(), e);
  copy.RestructureTables();

  EXPECT_EQ(DumpTables(t_.New("db/Charts.cds")), charts);
  ASSERT_EQ(shown.size(), 3);  // Dir, NAME and FILE
  for (const QString& s : shown)
    EXPECT_TRUE(s.startsWith("Unable to save restructure table \"Charts.cds\"")) << s.toStdString();
  EXPECT_EQ(copy.Errors().size(), 3);
  EXPECT_EQ(DeclaredType(t_.New("db/Symbols.cds"), "Symbols", "Symbol"), "VARCHAR(33)");
  EXPECT_EQ(Rows(t_.New("db/SymbolGroups.cds")), QStringList({"SymbolGroups: 4|0"}));
}

TEST(CleanIniFiles, RemovesTheSixKeysWhateverTheSpelling)
{
  const struct {
    const char* qvName;
    const char* deskName;
  } spellings[] = {{"QV.INI", "VuZezo.Ini"}, {"qv.ini", "VUZEZO.INI"}};
  for (const auto& s : spellings) {
    TTwoInstalls t;
    WriteBytes(t.New(s.qvName),
               "; settings\n[open]\ndefaultworkspace=x\nLastWorkspace=1\n[PORTFOLIO]\nDefaultDir=a\n"
               "DefaultDir1=b\nDefaultDir2=c\n[Sets]\nLastTRCFile=d\n[paths]\nCAPTURE=e\nExport=f\n");
    WriteBytes(t.New(s.deskName), "[DateFileOptions]\nDatafilename=g\nColour=255\n");
    TUserFileCopy copy(t.Previous(), {});
    copy.CleanIniFiles();
    EXPECT_TRUE(copy.Errors().isEmpty());
    EXPECT_EQ(ReadBytes(t.New(s.qvName)),
              "; settings\n[open]\nLastWorkspace=1\n[PORTFOLIO]\nDefaultDir2=c\n[Sets]\n[paths]\nExport=f\n")
        << s.qvName;
    EXPECT_EQ(ReadBytes(t.New(s.deskName)), "[DateFileOptions]\nColour=255\n") << s.deskName;
    // Nothing to remove: the files stay as they are, and missing files are not made.
    copy.CleanIniFiles();
    EXPECT_EQ(ReadBytes(t.New(s.deskName)), "[DateFileOptions]\nColour=255\n");
    EXPECT_EQ(QDir(t.Root()).entryList(QDir::Files).size(), 2);
  }
}
