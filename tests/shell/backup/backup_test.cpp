// Backup of the user files on a temporary installation: what goes into the
// archive, the program file's name and making, failures, the working folder,
// a restore of the program with sh, and the Tools menu's "Backup".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "core/files/directories.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "platform/inifile.h"
#include "shell/backup/backup.h"
#include "shell/backup/backuparchive.h"
#include "shell/backup/backuprestoreform.h"
#include "shell/main/commandstates.h"
#include "tests/shell/shellfixture.h"

namespace {

// Runs backups of a temporary installation and checks the resulting shell program from outside, by
// cutting off the zip at its end and reading it with libzip, or by running the program with
// /bin/sh. The BackupTest fixture answers message boxes with OK and records their texts, so
// success and failure show in messages as well as in files. Where a backup has to succeed, the
// stub is installed in bin first, since a backup without it fails. The menu tests take the same
// path through Tools, with a timer answering the save dialog, and also check what is stored in
// VuZezo.Ini.
const QByteArray kMarker = "\n__TESSALINE_BACKUP_ARCHIVE__\n";

struct TEntry {
  QByteArray data;
  // Stored entries have method 0, so an entry whose method was not filled in cannot pass for a
  // stored one.
  int method = -1;
};

// The zip after the stub's last line, as its own bytes.
QByteArray ArchiveOf(const QString& program)
{
  QFile f(program);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  const QByteArray all = f.readAll();
  // The line breaks at both ends of the marker make it match just where it fills a whole line. The
  // marker is 30 bytes long, so if it is found at 1000 the zip begins at 1030.
  const qsizetype at = all.indexOf(kMarker);
  // A program without the marker gives an empty array, the same as a file that cannot be opened.
  return at < 0 ? QByteArray() : all.mid(at + kMarker.size());
}

// Every entry of a zip held in memory, by name.
std::map<QString, TEntry> Entries(const QByteArray& zipBytes)
{
  std::map<QString, TEntry> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It reads straight from zipBytes, so the caller's
  // array must stay alive until zip_close.
  zip_source_t* src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  if (!za) {
    // libzip takes over the source just when the open succeeds. After a failed open it is still
    // ours to free.
    if (src)
      zip_source_free(src);
    zip_error_fini(&error);
    // ADD_FAILURE marks the test as failed and goes on, which suits a function that returns a
    // value, where ASSERT macros cannot be used.
    ADD_FAILURE() << "not a zip archive";
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    TEntry e;
    e.method = st.comp_method;
    // st.size is the unpacked size, so the buffer is made that long before zip_fread fills it in
    // one call.
    e.data.resize(qsizetype(st.size));
    if (zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0)) {
      zip_fread(zf, e.data.data(), st.size);
      zip_fclose(zf);
    }
    // The name belongs to the archive and is copied into a QString before zip_close ends its life.
    // If two entries share a name, the later one replaces the earlier.
    entries[QString::fromUtf8(st.name)] = e;
  }
  zip_close(za);
  zip_error_fini(&error);
  return entries;
}

QByteArray ReadAll(const QString& path)
{
  // An unreadable file gives a text of its own rather than an empty array, so it cannot be
  // mistaken for an empty file such as Export/empty.csv.
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files under a folder, by path relative to it.
QStringList FilesUnder(const QString& folder)
{
  QStringList files;
  // Hidden and System bring in dot files, pipes and broken links as well, so a leftover of such a
  // kind shows up in the list. Linked folders are not entered.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(folder).relativeFilePath(it.next());
  // The order is by character code, capitals before small letters, so "QV.INI" comes before
  // "db/Charts.cds". Expected lists have to be written in that order.
  files.sort();
  return files;
}

struct TRun {
  // Stays -1 when the program did not finish in time or crashed, so neither can be taken for exit
  // code 0.
  int exitCode = -1;
  QString err;
};

TRun RunSh(const QString& program, const QStringList& args = {})
{
  QProcess p;
  // The program is handed to sh as a script argument, so the run does not depend on its execute
  // permission. Further arguments reach the script as its own.
  p.start(QStringLiteral("/bin/sh"), QStringList{program} + args);
  if (!p.waitForFinished(60000))
    return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

class BackupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(out_.isValid());
    // Replaces message boxes for the length of the test: the text is kept and OK is returned, so
    // no box waits for a user. The lambda holds this fixture, which is why TearDown must put the
    // previous responder back before the fixture goes away.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return mrOk;
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }

  void InstallStub() { ASSERT_TRUE(InstallBackupStub(root_.FilePath("bin/QvBackupSEA.EXE"))); }
  QString Out(const QString& rel) const { return out_.path() + QLatin1Char('/') + rel; }
  bool SaidComplete() const { return messages_.contains(QStringLiteral("Backup complete")); }
  // Compares just the beginning, so the message may carry details after the first sentence.
  bool SaidUnable() const
  {
    for (const QString& m : messages_)
      if (m.startsWith(QStringLiteral("Unable to create self extracting archive.")))
        return true;
    return false;
  }

  TTempRoot root_;
  TLogCapture log_;
  // Lies outside the installation, so the programs made by one test are not among the files to be
  // packed.
  QTemporaryDir out_;
  QStringList messages_;
  TMessageBoxResponder previous_;
};

// Which files of the installation go in, and which stay out.
TEST_F(BackupTest, ArchiveHoldsTheUserFilesOfEachPatternStoredUnderTheirRelativeNames)
{
  InstallStub();
  // The table pairs near misses with hits. "db/old/Charts.cds" stays out because db is not
  // searched in depth, while "Groups/Demo/Sub/Deep/x.qvw" goes in because Groups is. "UPPER.TPL"
  // goes in whatever the case of its ending, and "Holidays.Qv" stays out although it lies beside
  // QV.INI.
  const struct {
    const char* path;
    bool in;
  } cases[] = {
      {"db/Charts.cds", true},           {"db/.hidden", true},
      {"db/old/Charts.cds", false},      {"sets/Fib.tcr", true},
      {"QV.INI", true},                  {"VuZezo.Ini", true},
      {"Holidays.Qv", false},            {"notes.txt", false},
      {"QvSets/Fib.rs", true},           {"Formulas/MyMa.FOR", true},
      {"templates/Plain.tpl", true},     {"templates/UPPER.TPL", true},
      {"templates/readme.txt", false},   {"templates/sub/deep.tpl", false},
      {"alerts/alerts.xml", true},       {"Dates/turns.txt", true},
      {"Export/bars.csv", true},         {"Export/old/bars.csv", false},
      {"Groups/Demo/Demo.qvw", true},    {"Groups/Demo/Sub/Deep/x.qvw", true},
      {"MatrixCycles/cycle.mc", true},   {"MatrixCycles/a/b/c.mc", true},
      {"Data/DEMOD.csv", false},         {"bin/mkthours.inf", false},
      {"sub/other.ini", false},
  };
  for (const auto& c : cases)
    root_.WriteFile(c.path, QByteArray("content of ") + c.path);

  const QString target = Out("Backup.zip");
  ASSERT_TRUE(RunBackup(target));
  EXPECT_TRUE(SaidComplete());
  const QString program = Out("Backup.sh");
  ASSERT_TRUE(QFileInfo::exists(program));
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_FALSE(QFileInfo::exists(target)) << "only the program file is written";
  EXPECT_TRUE(ReadAll(program).startsWith(BackupStubScript()));

  const auto entries = Entries(ArchiveOf(program));
  for (const auto& c : cases) {
    const auto it = entries.find(QString::fromLatin1(c.path));
    EXPECT_EQ(it != entries.end(), c.in) << c.path;
    if (it != entries.end()) {
      // Each file holds its own path as content, so two files swapped in the archive would be
      // noticed.
      EXPECT_EQ(it->second.data, QByteArray("content of ") + c.path) << c.path;
      EXPECT_EQ(it->second.method, ZIP_CM_STORE) << c.path;
    }
  }
  for (const auto& [name, e] : entries)
    EXPECT_FALSE(name.startsWith('/') || name.contains(QStringLiteral(".."))) << name.toStdString();

  // The restore settings at the top level name the installation folder.
  const auto ini = entries.find(QStringLiteral("qvRestore.ini"));
  ASSERT_NE(ini, entries.end());
  // TIniFile reads from a path, so the entry is written out to a folder of its own. The file is
  // closed first, so that all its bytes are on disk when it is read.
  QTemporaryDir read;
  QFile f(read.filePath("qvRestore.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ini->second.data);
  f.close();
  EXPECT_EQ(TIniFile(f.fileName()).ReadString("restore", "path", ""), root_.Path());
}

TEST_F(BackupTest, LinksDevicesAndPipesStayOutAndNoLinkIsFollowed)
{
  InstallStub();
  root_.WriteFile("db/Charts.cds", "table");
  QTemporaryDir outside;
  QFile secret(outside.filePath("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("outside");
  secret.close();
  // /dev/zero has no end, so a backup that followed this link would not finish reading it.
  ASSERT_TRUE(QFile::link("/dev/zero", root_.FilePath("db/zero.cds")));
  // The first attempt fails while there is no Groups folder. The second half then makes the folder
  // and tries the link again.
  ASSERT_TRUE(QFile::link("/dev/null", root_.FilePath("Groups/null.qvw")) ||
              (QDir().mkpath(root_.FilePath("Groups")) && QFile::link("/dev/null", root_.FilePath("Groups/null.qvw"))));
  ASSERT_TRUE(QFile::link(secret.fileName(), root_.FilePath("db/secret.cds")));
  ASSERT_TRUE(QFile::link(outside.path(), root_.FilePath("Groups/elsewhere")));
  // Opening a pipe for reading waits for a writer, and none comes here, so a backup that opened it
  // would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(root_.FilePath("db/pipe.cds")).constData(), 0600), 0);

  ASSERT_TRUE(RunBackup(Out("Backup.zip")));
  const auto entries = Entries(ArchiveOf(Out("Backup.sh")));
  QStringList names;
  for (const auto& [name, e] : entries)
    names << name;
  // The map hands out its names sorted, so the whole list can be compared. One real file and the
  // restore settings are left of all that was put there.
  EXPECT_EQ(names, QStringList({"db/Charts.cds", "qvRestore.ini"}));
  EXPECT_TRUE(log_.Contains("link not followed"));
}

TEST_F(BackupTest, ProgramIsTheChosenNameUpToItsFirstDotInTheChosenFolder)
{
  // Dots count in the file name alone. "/a.b/c.d/e.f.g" keeps the folder "/a.b/c.d", and "e.f.g"
  // is cut at its first dot to "e", which gives "/a.b/c.d/e.sh".
  const struct {
    const char* target;
    const char* program;
  } names[] = {
      {"/home/u/Backup.2024.zip", "/home/u/Backup.sh"},
      {"/tmp/user.name/Backup.zip", "/tmp/user.name/Backup.sh"},
      {"/tmp/user.name/Backup", "/tmp/user.name/Backup.sh"},
      {"/a.b/c.d/e.f.g", "/a.b/c.d/e.sh"},
  };
  for (const auto& n : names)
    EXPECT_EQ(BackupOutputProgram(n.target), n.program) << n.target;

  // Made for real in a folder whose path holds a dot.
  InstallStub();
  root_.WriteFile("QV.INI", "[Open]\r\n");
  ASSERT_TRUE(QDir().mkpath(Out("user.name")));
  for (const char* chosen : {"user.name/Backup.zip", "user.name/Week.2024.zip"}) {
    // Cleared for each run, so "Backup complete" from the first name cannot stand in for the
    // second.
    messages_.clear();
    ASSERT_TRUE(RunBackup(Out(chosen))) << chosen;
    EXPECT_TRUE(SaidComplete());
  }
  EXPECT_EQ(FilesUnder(Out("user.name")), QStringList({"Backup.sh", "Week.sh"}));
}

TEST_F(BackupTest, MissingStubOrUnwritableTargetFailsAndSaysNoComplete)
{
  root_.WriteFile("QV.INI", "[Open]\r\n");
  // No stub in bin.
  EXPECT_FALSE(RunBackup(Out("Backup.zip")));
  EXPECT_TRUE(SaidUnable());
  EXPECT_FALSE(SaidComplete());
  EXPECT_FALSE(QFileInfo::exists(Out("Backup.sh")));

  InstallStub();
  root_.WriteFile("bin/placeholder", "");
  // A plain file in the place where the target path needs a folder.
  QFile plain(Out("afile"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // A folder that already bears the name of the program file, so the file cannot be put there. It
  // must still be a folder after the failed backup.
  ASSERT_TRUE(QDir().mkpath(Out("taken/Backup.sh")));
  for (const char* target : {"missing/Backup.zip", "afile/Backup.zip", "taken/Backup.zip"}) {
    messages_.clear();
    EXPECT_FALSE(RunBackup(Out(target))) << target;
    EXPECT_TRUE(SaidUnable()) << target;
    EXPECT_FALSE(SaidComplete()) << target;
  }
  EXPECT_TRUE(QFileInfo(Out("taken/Backup.sh")).isDir());

  // Without an installation folder nothing is packed from the current folder.
  const QByteArray rootVar = qgetenv("TESSALINE_ROOT");
  // The environment belongs to the whole process, so the variable is put back right after the run,
  // before the results are checked.
  qunsetenv("TESSALINE_ROOT");
  messages_.clear();
  EXPECT_FALSE(RunBackup(Out("NoRoot.zip")));
  qputenv("TESSALINE_ROOT", rootVar);
  EXPECT_FALSE(SaidComplete());
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(Out("NoRoot.sh")));
}

TEST_F(BackupTest, WorkingFolderIsGoneAfterEveryRunAndTheProgramIsTheOwners)
{
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  // The temporary folder is redirected to an empty one of the test's own, where anything the
  // backup leaves behind is easy to see.
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  root_.WriteFile("db/Charts.cds", QByteArray(100000, 'x'));
  // Fails (no stub), then succeeds.
  EXPECT_FALSE(RunBackup(Out("Backup.zip")));
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  InstallStub();
  EXPECT_TRUE(RunBackup(Out("Backup.zip")));
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      << FilesUnder(tmp.path()).join(", ").toStdString();
  // An empty old value is treated as not set, and the variable is removed rather than left behind
  // as an empty string.
  if (oldTmp.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmp);
  // Masks out the read rights of group and others. The result is empty just when neither may read
  // the program, which holds the user's files.
  EXPECT_EQ(QFileInfo(Out("Backup.sh")).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(BackupTest, ProgramRunWithShRestoresEqualFilesIntoAnotherRootOrItsOwn)
{
  InstallStub();
  // The length 12 is given because the text starts with a zero byte, where a plain C string would
  // end. The zero, the line breaks and the run of 0xff bytes show whether the archive and the
  // shell leave binary data as it is.
  root_.WriteFile("db/Charts.cds", QByteArray("\x00\x01\x02 binary\r\n", 12) + QByteArray(70000, '\xff'));
  root_.WriteFile("QV.INI", "[Open]\r\nOpenLast=1\r\n");
  root_.WriteFile("Groups/Demo/My Work.qvw", "<Qv5/>");
  root_.WriteFile("MatrixCycles/a/b/c.mc", "cycle");
  root_.WriteFile("templates/Plain.tpl", "<template/>");
  root_.WriteFile("Export/empty.csv", "");
  ASSERT_TRUE(RunBackup(Out("Backup.2024.zip")));
  const QString program = Out("Backup.sh");

  QTemporaryDir second;
  const TRun run = RunSh(program, {second.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Sorted as FilesUnder sorts. qvRestore.ini is not in the list, so the restore must not leave it
  // in the folder.
  const QStringList originals = {"Export/empty.csv", "Groups/Demo/My Work.qvw", "MatrixCycles/a/b/c.mc",
                                 "QV.INI", "db/Charts.cds", "templates/Plain.tpl"};
  EXPECT_EQ(FilesUnder(second.path()), originals);
  for (const QString& rel : originals)
    EXPECT_EQ(ReadAll(second.path() + "/" + rel), ReadAll(root_.FilePath(rel))) << rel.toStdString();

  // Without a folder the files go back where qvRestore.ini says.
  const QByteArray table = ReadAll(root_.FilePath("db/Charts.cds"));
  // One file is missing and the next is changed, so the restore has to create the one and
  // overwrite the other.
  QFile::remove(root_.FilePath("db/Charts.cds"));
  root_.WriteFile("QV.INI", "changed");
  const TRun own = RunSh(program);
  ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
  EXPECT_EQ(ReadAll(root_.FilePath("db/Charts.cds")), table);
  EXPECT_EQ(ReadAll(root_.FilePath("QV.INI")), QByteArray("[Open]\r\nOpenLast=1\r\n"));
  EXPECT_FALSE(QFileInfo::exists(root_.FilePath("qvRestore.ini")));
}

TEST_F(BackupTest, StubRefusesAnArchiveWithNamesOrLinksLeadingOutOfTheFolder)
{
  InstallStub();
  QTemporaryDir parent;
  const QByteArray outside = QFile::encodeName(parent.path());
  struct TItem {
    // For a link entry, data holds the path the link points to. For the others it is the file's
    // content.
    const char* name;
    QByteArray data;
    bool link;
  };
  // A good entry comes first in each archive, so a stub that unpacked while it was still checking
  // names would leave ok.txt behind. The last archive has no odd name at all: its link leads
  // outside, and the next entry is to be written through that link.
  const std::vector<std::vector<TItem>> archives = {
      {{"ok.txt", "x", false}, {"../escape.txt", "x", false}},
      {{"ok.txt", "x", false}, {"db/../../escape.txt", "x", false}},
      {{"ok.txt", "x", false}, {"/tmp/escape.txt", "x", false}},
      {{"ok.txt", "x", false}, {"db\\..\\..\\escape.txt", "x", false}},
      {{"ok.txt", "x", false}, {"lnk", outside, true}, {"lnk/escape.txt", "x", false}},
  };
  for (const auto& items : archives) {
    const QString zipPath = Out("bad.zip");
    QFile::remove(zipPath);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const TItem& item : items) {
      // With 0 as the last argument libzip does not own the bytes and reads them in zip_close, so
      // the items must live until then.
      zip_source_t* src = zip_source_buffer(za, item.data.constData(), zip_uint64_t(item.data.size()), 0);
      const zip_int64_t index = zip_file_add(za, item.name, src, 0);
      ASSERT_GE(index, 0) << item.name;
      // A zip made on Unix keeps the file mode in the upper 16 bits of the external attributes.
      // S_IFLNK there turns the entry into a symbolic link.
      if (item.link)
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk here, so this has to come before it is joined to the stub.
    ASSERT_EQ(zip_close(za), 0);
    const QString program = Out("bad.sh");
    QString error;
    ASSERT_TRUE(JoinStubAndArchive(root_.FilePath("bin/QvBackupSEA.EXE"), zipPath, program, error))
        << error.toStdString();
    // Two levels below the watched folder and not yet made. From here "../escape.txt" would land
    // in parent/inner, where FilesUnder finds it, and the missing "inner" folder shows that the
    // stub refused before making anything.
    const QString dest = parent.path() + "/inner/dest";
    const TRun run = RunSh(program, {dest});
    const char* bad = items.back().name;
    EXPECT_NE(run.exitCode, 0) << bad;
    EXPECT_TRUE(run.err.contains("nothing restored")) << bad << ": " << run.err.toStdString();
    EXPECT_TRUE(FilesUnder(parent.path()).isEmpty()) << bad;
    EXPECT_FALSE(QFileInfo::exists(parent.path() + "/inner")) << bad;
  }
}

TEST_F(BackupTest, ProgressFormShowsTheProgramNameAndFillsItsMeter)
{
  InstallStub();
  for (int i = 0; i < 50; ++i)
    root_.WriteFile(QStringLiteral("Groups/G/w%1.qvw").arg(i), QByteArray(20000, char('a' + i % 26)));
  TbackupRestoreForm form;
  EXPECT_EQ(form.windowTitle(), "Progress");
  form.show();
  ASSERT_TRUE(form.Backup(Out("Backup.zip"), BackupPlainPatterns(root_.Path()), BackupRecursivePatterns(root_.Path())));
  EXPECT_EQ(form.StatusText(), "Copying file to final destination. This may take a minute or so.");
  EXPECT_EQ(form.Progress(), 100);
  EXPECT_FALSE(form.isVisible());
  // The 50 files made above and qvRestore.ini.
  EXPECT_EQ(Entries(ArchiveOf(Out("Backup.sh"))).size(), 51u);
  // Shown again as it stood last, into the folder TESS_SAVE_PNG names.
  if (const QString dir = qEnvironmentVariable("TESS_SAVE_PNG"); !dir.isEmpty()) {
    form.show();
    QApplication::processEvents();
    form.grab().save(QDir(dir).filePath("backup-progress.png"));
  }
}

// --- Through the main window's Tools menu ---------------------------------------

class BackupMenuTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(out.isValid());
    answer = mrOk;
  }
  QAction* BackupItem()
  {
    for (QAction* m : Main().menuBar()->actions())
      if (m->text() == cmd::ToolsMenu && m->menu())
        for (QAction* a : m->menu()->actions())
          if (a->text() == QLatin1String("Backup"))
            return a;
    return nullptr;
  }
  // Answers the save dialog with `file` typed in, or cancels it when empty.
  void AnswerSaveDialog(const QString& file, QString* startDir)
  {
    // Runs inside the dialog's event loop, so this must be called before the item is triggered.
    // Both arguments are captured by value, but startDir is a pointer to the caller's string,
    // which must still exist then.
    QTimer::singleShot(0, [file, startDir] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) {
        ADD_FAILURE() << "no file dialog";
        return;
      }
      *startDir = QDir(d->directory()).canonicalPath();
      if (file.isEmpty()) {
        d->reject();
        return;
      }
      d->selectFile(file);
      // QFileDialog declares accept as protected, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(d, "accept");
    });
  }
  static QString Vu(const char* key) { return ReadIniString("VuZezo.Ini", "Backup", key, "<none>"); }

  QTemporaryDir out;
};

TEST_F(BackupMenuTest, ToolsBackupMakesTheProgramForANewFileNameAndRemembersIt)
{
  InstallBackupStub(root.FilePath("bin/QvBackupSEA.EXE"));
  QAction* item = BackupItem();
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  QDir().mkpath(out.path() + "/my.backups");
  QString startDir;
  // A name that does not exist yet, without its extension.
  AnswerSaveDialog(out.path() + "/my.backups/Monday", &startDir);
  item->trigger();
  Settle();
  EXPECT_EQ(startDir, QDir::home().canonicalPath());
  EXPECT_TRUE(messages.contains("Backup complete")) << messages.join(" | ").toStdString();
  const QString program = out.path() + "/my.backups/Monday.sh";
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_EQ(Entries(ArchiveOf(program)).count("db/Charts.cds"), 1u);
  // The typed name had no extension, so ".zip" was added to it, and that name is remembered rather
  // than that of the program.
  EXPECT_EQ(Vu("Last backup"), out.path() + "/my.backups/Monday.zip");
  EXPECT_EQ(Vu("Directory"), out.path() + "/my.backups");
  EXPECT_EQ(ReadInstallPathValue(), root.Path());

  // The next time starts in the folder chosen last; Cancel writes nothing.
  AnswerSaveDialog(QString(), &startDir);
  item->trigger();
  EXPECT_EQ(startDir, QDir(out.path() + "/my.backups").canonicalPath());
  EXPECT_EQ(Vu("Last backup"), out.path() + "/my.backups/Monday.zip");
}

TEST_F(BackupMenuTest, FailedBackupWritesNoLastBackupAndOpenWindowsStopIt)
{
  // No stub: the program file cannot be made.
  QAction* item = BackupItem();
  ASSERT_NE(item, nullptr);
  QString startDir;
  AnswerSaveDialog(out.path() + "/Backup.zip", &startDir);
  item->trigger();
  Settle();
  EXPECT_FALSE(messages.contains("Backup complete"));
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().startsWith("Unable to create self extracting archive."));
  EXPECT_EQ(Vu("Last backup"), "<none>");
  EXPECT_FALSE(QFileInfo::exists(out.path() + "/Backup.sh"));

  // With a chart open the command stops before the dialog.
  InstallBackupStub(root.FilePath("bin/QvBackupSEA.EXE"));
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  messages.clear();
  item->trigger();
  // The whole list is compared, so a second message, such as one from a backup that went on
  // regardless, would fail here.
  EXPECT_EQ(messages, QStringList({"Please close workspace first."}));
  EXPECT_EQ(ReadInstallPathValue(), root.Path());
  EXPECT_EQ(Vu("Last backup"), "<none>");
}

}  // namespace
