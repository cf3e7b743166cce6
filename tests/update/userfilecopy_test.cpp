/*
 * Runs the copy of a user's files from a previous installation into a new one on two installations
 * built on disk, then checks files, tables, settings, status lines and errors. The fixture makes
 * both before a test, the test may alter either of them, and RunCopy does the copy and turns the
 * copier's callbacks into lists. Results are read back through the t_.Old and t_.New paths, tables
 * by their dumped layout and rows, other files by their bytes. Two tests call a single step of the
 * copier directly: one the change of the tables, the other the cleaning of the settings files.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <map>
#include <sys/stat.h>

#include "core/store/recordstore.h"
#include "platform/inifile.h"
#include "support/testsupport.h"
#include "update/filecopy.h"
#include "update/userfilecopy.h"
#include "update/updatefixture.h"

namespace {

// What one full copy said and returned: status lines, error lines and shown messages, each list in
// the order of arrival, and the result of CopyAll.
struct TRun {
  QStringList statuses;
  QStringList errors;
  QStringList shown;
  bool ok = false;
};

// The callbacks write into the local run by reference, which is sound because the copier is a
// local too and is gone when the function returns.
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
  // The errors the copier keeps must be the same lines, in the same order, as those it reported
  // while running. Checking it here covers every test that copies through this helper.
  EXPECT_EQ(copy.Errors(), run.errors);
  return run;
}

// Every file under a folder: tables by their layout and rows, others by bytes.
std::map<QString, QStringList> Snapshot(const QString& root)
{
  // Keyed by the path below root, so a file that was added, lost or renamed makes two snapshots
  // differ, not only one whose content changed. A folder without files leaves no entry.
  std::map<QString, QStringList> files;
  // Hidden files have to be asked for; without the flag a change to a dot file would go unseen.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = path.mid(root.size());
    // A table can be rewritten with the same layout and rows but other bytes, so .cds files
    // compare by their dump. Hex keeps every byte of the other files distinct and printable when a
    // comparison fails.
    files[rel] = path.endsWith(".cds") ? DumpTables(path) : QStringList{QString::fromLatin1(ReadBytes(path).toHex())};
  }
  return files;
}

// The pattern matches at the start of a line unless "schema " follows, so layout lines drop out
// and row lines such as "SymbolGroups: 1|Grains|0" stay. That lets a table be compared before and
// after its columns are widened.
QStringList Rows(const QString& path)
{
  return DumpTables(path).filter(QRegularExpression("^(?!schema )"));
}

// GoogleTest builds a new fixture object for each test, so both installations are fresh and a test
// may delete or damage files in them freely.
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
  // Read before the copy, so the later comparison is with the rows the old table had at the start,
  // whatever the run does.
  const QStringList oldCharts = Rows(t_.Old("db/Charts.cds"));
  const TRun run = RunCopy(t_.Previous());
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
  EXPECT_TRUE(run.shown.isEmpty());
  // Calling last() on an empty list is not allowed, so the test has to stop here if no status
  // came.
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
  // The workspace path is removed while LastPortfolio keeps its old value, which shows that the
  // cleaning works key by key and does not drop the file's content.
  EXPECT_FALSE(qv.ValueExists("Open", "DefaultWorkspace"));
  EXPECT_EQ(qv.ReadString("Portfolio", "LastPortfolio", ""), "3");
  EXPECT_FALSE(qv.SectionExists("Layout"));

  // Tables: copied whole, then widened with every row kept.
  EXPECT_EQ(Rows(t_.New("db/Pivots.cds")), Rows(t_.Old("db/Pivots.cds")));
  EXPECT_EQ(Rows(t_.New("db/Swings.cds")), Rows(t_.Old("db/Swings.cds")));
  EXPECT_EQ(Rows(t_.New("db/Charts.cds")), oldCharts);
  // Only the declared widths change. The rows of this table were compared just above, so a value
  // cut or lost while the table was rebuilt would already have shown.
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Dir"), "VARCHAR(254)");
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "Name"), "VARCHAR(60)");
  EXPECT_EQ(DeclaredType(t_.New("db/Charts.cds"), "Charts", "File"), "VARCHAR(60)");
  EXPECT_EQ(DeclaredType(t_.New("db/Symbols.cds"), "Symbols", "Symbol"), "VARCHAR(33)");
  EXPECT_EQ(Rows(t_.New("db/SymbolGroups.cds")), QStringList({"SymbolGroups: 1|Grains|0"}));
  // The backup holds the table as it was before the widening: File is still VARCHAR(40) here and
  // VARCHAR(60) in the live table. The folder name must be spelt exactly like this to match the
  // one the copier makes.
  EXPECT_EQ(DeclaredType(t_.New("db/ResturctureBackup/Charts.cds"), "Charts", "File"), "VARCHAR(40)");
}

// A missing folder makes the result false but does not end the run: one error names the folder,
// and templates, settings and the widening of the tables are still done.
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

// The second run meets its own results: files already in place, tables already widened, settings
// already cleaned. Nothing under the new installation may differ afterwards, so a step that
// renames, appends or widens again would fail here.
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
  // A good file in the same folder as the blocked one, to show that one failure does not end the
  // work on that folder.
  WriteBytes(t_.Old("Sets/Extra.set"), "1.618\n");
  // Dumped before the run, because the new installation's own table has to survive when the old
  // one cannot be read.
  const QStringList newPivots = DumpTables(t_.New("db/Pivots.cds"));

  const TRun run = RunCopy(t_.Previous());
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.statuses.last(), "Copy Complete with errors.");
  // The two lines below index into the list, so a wrong count must stop the test here.
  ASSERT_EQ(run.errors.size(), 2) << run.errors.join('\n').toStdString();
  // The order of the errors is part of the check: the table's comes before the set file's because
  // the tables are copied first.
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
  // The full copy fills the new db folder; the three tables are then replaced by hand so that only
  // RestructureTables is under test.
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
  // Only showMessage gets a handler. The other callbacks stay unset, and the table changes have to
  // work without them.
  e.showMessage = [&](const QString& s) { shown << s; };
  TUserFileCopy copy(t_.Previous(), e);
  copy.RestructureTables();

  // A failed change must leave no trace: layout, rows and the table that was in the way all read
  // as before.
  EXPECT_EQ(DumpTables(t_.New("db/Charts.cds")), charts);
  // One message per column shows that a failed change does not keep the next column of the same
  // table from being tried.
  ASSERT_EQ(shown.size(), 3);  // Dir, NAME and FILE
  for (const QString& s : shown)
    EXPECT_TRUE(s.startsWith("Unable to save restructure table \"Charts.cds\"")) << s.toStdString();
  // What is shown to the user is also kept in the error list, one entry for each message.
  EXPECT_EQ(copy.Errors().size(), 3);
  EXPECT_EQ(DeclaredType(t_.New("db/Symbols.cds"), "Symbols", "Symbol"), "VARCHAR(33)");
  // The table was created with GroupNo alone, so the 0 after the 4 is a column the change added,
  // filled with 0 for the row that was already there.
  EXPECT_EQ(Rows(t_.New("db/SymbolGroups.cds")), QStringList({"SymbolGroups: 4|0"}));
}

TEST_F(UserFileCopyTest, TwoNamesThatDifferOnlyInCaseAreBothKept)
{
  // Three spellings of one name meet: two in the old installation and one that the new
  // installation already has. This needs a file system that tells upper from lower case.
  WriteBytes(t_.Old("Sets/Wave.tcr"), "upper");
  WriteBytes(t_.Old("Sets/wave.tcr"), "lower");
  WriteBytes(t_.New("sets/WAVE.TCR"), "the new installation's own");
  // Here the clash is on two levels. The folders Metals and metals differ only in case, and Metals
  // itself then holds both Gold.qvw and gold.qvw, so three workspaces have to survive.
  WriteBytes(t_.Old("Groups/Metals/gold.qvw"), "<workspace name=\"gold\"/>");
  WriteBytes(t_.Old("Groups/metals/Gold.qvw"), "<workspace name=\"other folder\"/>");
  // Deleting the charts above number 1 gives the two tables different rows, so a table that
  // replaced the other would show in the comparison.
  ExecOnFile(t_.Old("db/charts.cds"), NarrowChartsSql(30, 80, 40) + "DELETE FROM Charts WHERE ChartNo > 1;");
  const QStringList upperCharts = Rows(t_.Old("db/Charts.cds"));
  const QStringList lowerCharts = Rows(t_.Old("db/charts.cds"));

  const TRun run = RunCopy(t_.Previous());
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.statuses.last(), "Copy Complete !");
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();

  // Every source is somewhere in the new installation; none replaced another.
  const auto contents = [](const QString& folder, const QString& name) {
    // Collects contents and not names, since the test does not fix which spelling each file ends
    // up with. Sorting removes the dependence on the order of the folder listing.
    QStringList found;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
      if (f.compare(name, Qt::CaseInsensitive) == 0)
        found << QString::fromLatin1(ReadBytes(folder + '/' + f));
    found.sort();
    return found;
  };
  // Both old files are there and the new installation's own content is gone: a copied file may
  // replace what was installed, but not another copied file.
  EXPECT_EQ(contents(t_.New("sets"), "wave.tcr"), QStringList({"lower", "upper"}));
  EXPECT_EQ(ReadBytes(t_.New("sets/wave.tcr")), "lower");
  QStringList workspaces;
  // QDir name filters ignore case unless told otherwise, so "metals" finds Metals as well, and the
  // loop works whether the copies share one folder or lie in two.
  for (const QString& dir : QDir(t_.New("Groups")).entryList({"metals"}, QDir::Dirs))
    workspaces << contents(t_.New("Groups/" + dir), "gold.qvw");
  workspaces.sort();
  EXPECT_EQ(workspaces, QStringList({"<workspace name=\"Gold\"/>", "<workspace name=\"gold\"/>",
                                     "<workspace name=\"other folder\"/>"}));
  QStringList charts;
  for (const QString& f : QDir(t_.New("db")).entryList({"charts.cds"}, QDir::Files))
    charts << Rows(t_.New("db/" + f));
  charts.sort();
  QStringList expected = upperCharts + lowerCharts;
  expected.sort();
  EXPECT_EQ(charts, expected);

  // A second run puts each file where the first one did.
  const auto first = Snapshot(t_.Root());
  EXPECT_TRUE(RunCopy(t_.Previous()).ok);
  EXPECT_EQ(Snapshot(t_.Root()), first);
}

TEST_F(UserFileCopyTest, InstallationsInsideEachOtherAreRefusedAndNothingChanges)
{
  WriteBytes(t_.New("QV.INI"), kOldQvIni);
  QDir().rename(t_.New("qv.ini"), t_.New("QV.INI"));
  // The old installation moved into the new one.
  const QString inside = t_.New("old/Qv4");
  // Renaming a folder does not create the parent of its target, so the target's folder has to
  // exist first.
  QDir().mkpath(inside);
  QDir().rename(t_.Previous() + "/Groups", inside + "/Groups");
  WriteBytes(inside + "/QV.INI", kOldQvIni);

  // Four ways to overlap: the new installation itself, the same folder written with a trailing
  // dot, the folder that holds it, and a folder inside it. The second case fails if paths are
  // compared as text, yet the message has to quote the path as it was given.
  const struct {
    QString previous;
    QString line;
  } cases[] = {
      {t_.Root(), "The folder \"" + t_.Root() + "\" is this installation itself; nothing was copied."},
      {t_.New("."), "The folder \"" + t_.New(".") + "\" is this installation itself; nothing was copied."},
      {t_.Base(), "The folders \"" + t_.Base() + "\" and \"" + t_.Root() + "\" lie one inside the other; "
                  "nothing was copied."},
      {inside, "The folders \"" + inside + "\" and \"" + t_.Root() + "\" lie one inside the other; "
               "nothing was copied."},
  };
  // Taken from Base and not from Root, so that a change outside the new installation shows too.
  const auto before = Snapshot(t_.Base());
  for (const auto& c : cases) {
    const TRun run = RunCopy(c.previous);
    EXPECT_FALSE(run.ok);
    // The lists are compared whole: a refusal gives exactly one error and one status, with no
    // progress lines before it.
    EXPECT_EQ(run.errors, QStringList{c.line});
    EXPECT_EQ(run.statuses, QStringList{"Nothing was copied."});
    EXPECT_TRUE(run.shown.isEmpty());
    EXPECT_EQ(Snapshot(t_.Base()), before) << c.previous.toStdString();
  }
}

TEST_F(UserFileCopyTest, OnlyRegularFilesOfThePreviousInstallationAreCopied)
{
  WriteBytes(t_.Base() + "outside/secret.txt", "not the user's file");
  WriteBytes(t_.Base() + "outside/Far.qvw", "<workspace name=\"Far\"/>");
  // Reading /dev/zero never reaches an end, so a copier that simply opened this link would not
  // come back.
  ASSERT_TRUE(QFile::link("/dev/zero", t_.Old("Sets/zero.tcr")));
  ASSERT_TRUE(QFile::link(t_.Base() + "outside/secret.txt", t_.Old("Sets/out.tcr")));
  // This link stays inside the previous installation and leads to a regular file, so unlike the
  // others it is followed and copied.
  ASSERT_TRUE(QFile::link(t_.Old("Sets/Default.set"), t_.Old("Sets/Same.set")));
  ASSERT_TRUE(QFile::link(t_.Base() + "outside", t_.Old("Groups/Elsewhere")));
  // Opening a pipe for reading waits for a writer, so the kind of file has to be known before it
  // is opened.
  ASSERT_EQ(mkfifo(QFile::encodeName(t_.Old("Dates/pipe.txt")).constData(), 0644), 0);

  const TRun run = RunCopy(t_.Previous());
  // Skipped entries are not errors: the result stays true and the error list empty, and the skips
  // appear only in the last status.
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
  // One status holds the result and a line for each skipped entry, in the order Groups, Sets,
  // Dates. The pipe therefore comes last although its reason is the same as that of zero.tcr.
  EXPECT_EQ(run.statuses.last(),
            "Copy Complete !\n"
            "Skipped \"" + t_.Old("Groups/Elsewhere") + "\": a link to a folder.\n"
            "Skipped \"" + t_.Old("Sets/out.tcr") + "\": a link that leads out of the previous installation.\n"
            "Skipped \"" + t_.Old("Sets/zero.tcr") + "\": not a regular file.\n"
            "Skipped \"" + t_.Old("Dates/pipe.txt") + "\": not a regular file.");
  for (const char* rel : {"sets/zero.tcr", "sets/out.tcr", "Groups/Elsewhere", "Dates/pipe.txt"})
    EXPECT_FALSE(QFileInfo::exists(t_.New(rel))) << rel;
  EXPECT_EQ(ReadBytes(t_.New("sets/Same.set")), ReadBytes(t_.Old("Sets/Default.set")));
  // The copy has to hold the content itself; a link would point back into the old installation and
  // break when that is removed.
  EXPECT_FALSE(QFileInfo(t_.New("sets/Same.set")).isSymLink());
  EXPECT_EQ(ReadBytes(t_.New("Dates/Cycles.txt")), ReadBytes(t_.Old("Dates/Cycles.txt")));
}

TEST_F(UserFileCopyTest, CopiesKeepThePermissionBitsOfTheOldFiles)
{
  // Gives the permission bits including set-id and sticky, or -1 when the file cannot be examined,
  // which equals none of the expected modes.
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  // The four modes all differ, so a copy that gave every file the same default could not pass.
  // Symbols.cds is also widened after copying, so its 0640 has to survive the rebuild as well.
  const struct {
    const char* oldRel;
    const char* newRel;
    int mode;
  } cases[] = {
      {"db/Swings.cds", "db/Swings.cds", 0644},
      {"db/Symbols.cds", "db/Symbols.cds", 0640},
      {"Sets/Default.set", "sets/Default.set", 0664},
      {"Templates/Plain.xml", "templates/Plain.xml", 0600},
  };
  for (const auto& c : cases)
    ASSERT_EQ(::chmod(QFile::encodeName(t_.Old(c.oldRel)).constData(), mode_t(c.mode)), 0) << c.oldRel;
  ASSERT_TRUE(RunCopy(t_.Previous()).ok);
  for (const auto& c : cases)
    EXPECT_EQ(mode(t_.New(c.newRel)), c.mode) << c.newRel;
  // The backup of a changed table keeps them too.
  EXPECT_EQ(mode(t_.New("db/ResturctureBackup/Symbols.cds")), 0640);
}

TEST_F(UserFileCopyTest, DamagedTableIsNamedAndNotCopied)
{
  QFile::remove(t_.Old("db/Charts.cds"));
  WriteChartsWithDamagedPage(t_.Old("db/Charts.cds"));
  // Checks the test's own input: if the table passed the integrity check, the rest would prove
  // nothing about damaged tables.
  ASSERT_FALSE(IntegrityOk(t_.Old("db/Charts.cds")));
  const QByteArray damaged = ReadBytes(t_.Old("db/Charts.cds"));
  const QByteArray fresh = ReadBytes(t_.New("db/Charts.cds"));

  const TRun run = RunCopy(t_.Previous());
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.statuses.last(), "Copy Complete with errors.");
  ASSERT_EQ(run.errors.size(), 1) << run.errors.join('\n').toStdString();
  EXPECT_TRUE(run.errors[0].startsWith("Not copied \"" + t_.Old("db/Charts.cds") + "\": Damaged table file"))
      << run.errors[0].toStdString();
  EXPECT_TRUE(run.shown.isEmpty()) << run.shown.join('\n').toStdString();
  // Compared by bytes, because the new installation's own table must not be touched at all. With
  // no copy there is no widening either, hence no message above and no backup below.
  EXPECT_EQ(ReadBytes(t_.New("db/Charts.cds")), fresh);
  EXPECT_EQ(ReadBytes(t_.Old("db/Charts.cds")), damaged);
  EXPECT_FALSE(QFileInfo::exists(t_.New("db/ResturctureBackup/Charts.cds")));
  // The other tables are copied and changed as usual.
  EXPECT_EQ(Rows(t_.New("db/Swings.cds")), Rows(t_.Old("db/Swings.cds")));
  EXPECT_EQ(DeclaredType(t_.New("db/Symbols.cds"), "Symbols", "Symbol"), "VARCHAR(33)");
}

TEST_F(UserFileCopyTest, EmptyFoldersAreNothingToCopy)
{
  // Removing and making the folder again leaves it present but empty, which is accepted; a folder
  // that is absent would be reported as an error.
  for (const char* dir : {"Templates", "QvSets"}) {
    QDir(t_.Old(dir)).removeRecursively();
    QDir().mkpath(t_.Old(dir));
  }
  const TRun run = RunCopy(t_.Previous());
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
  EXPECT_EQ(run.statuses.last(), "Copy Complete !");
  // A folder with files but none asked for is still reported.
  QDir(t_.Old("Dates")).removeRecursively();
  // A dot file makes the folder non-empty but is not among the files the copy takes, so the run
  // ends in "No files found" and not in silence.
  WriteBytes(t_.Old("Dates/.hidden"), "x");
  EXPECT_EQ(RunCopy(t_.Previous()).errors,
            QStringList({"No files found \"" + t_.Old("Dates") + "/*.*\"."}));
}

// Works without the fixture, on hand-written settings files, so that the exact bytes left after
// the cleaning can be compared.
TEST(CleanIniFiles, RemovesTheSixKeysWhateverTheSpelling)
{
  // Each file is tried under two spellings, because it has to be found whatever the case of its
  // name.
  const struct {
    const char* qvName;
    const char* deskName;
  } spellings[] = {{"QV.INI", "VuZezo.Ini"}, {"qv.ini", "VUZEZO.INI"}};
  for (const auto& s : spellings) {
    TTwoInstalls t;
    // Section and key names vary in case too. DefaultDir and DefaultDir1 go while DefaultDir2
    // stays, so keys must match whole and not by their beginning. The comment line, the emptied
    // [Sets] section and the order of the rest are kept.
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
    // Still only the two files written above, so the cleaning did not create a second file under
    // another spelling.
    EXPECT_EQ(QDir(t.Root()).entryList(QDir::Files).size(), 2);
  }
}
