// The demo installation backed up through Tools > "Backup" and restored with
// its own stub into a fresh root.

#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/inifile.h"
#include "shell/main/commandstates.h"
#include "tests/shell/demofixture.h"

namespace {

// Takes a whole demo installation through the user's path: close the workspace, run Tools >
// "Backup", then restore with /bin/sh into an empty folder and compare the files byte by byte. The
// fixture builds the demo, and its helpers list a folder and read files. The workspace has to be
// closed first, because the command refuses to run with open windows. The test is skipped when the
// demo cannot be made.
class BackupDemoTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }
  static QStringList Files(const QString& folder)
  {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
  }
  static QByteArray Bytes(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

TEST_F(BackupDemoTest, DemoBackupRestoresIntoAFreshRoot)
{
  TTessalineMainForm& main = Start();
  ASSERT_TRUE(QFileInfo(root.FilePath("bin/QvBackupSEA.EXE")).isExecutable());
  // With no chart marked as modified, closing the workspace has no changes to ask about.
  for (TChartChildWindow* c : main.ScreenManager()->ChartWindows())
    c->SetModified(false);
  ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
  Settle();
  QAction* backup = nullptr;
  for (QAction* m : main.menuBar()->actions())
    if (m->text() == cmd::ToolsMenu)
      for (QAction* a : m->menu()->actions())
        if (a->text() == QLatin1String("Backup"))
          backup = a;
  ASSERT_NE(backup, nullptr);

  QTemporaryDir out;
  // Set before the trigger, because it answers the dialog from inside the dialog's own event loop.
  QTimer::singleShot(0, [&out] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      d->selectFile(out.path() + "/Demo.backup.zip");
      QMetaObject::invokeMethod(d, "accept");
    }
  });
  messages.clear();
  backup->trigger();
  Settle();
  ASSERT_TRUE(messages.contains("Backup complete")) << messages.join(" | ").toStdString();

  QTemporaryDir fresh;
  QProcess sh;
  // The chosen name is cut at its first dot, so "Demo.backup.zip" has become "Demo.sh". The folder
  // argument sends the files there instead of back to the demo's root.
  sh.start("/bin/sh", {out.path() + "/Demo.sh", fresh.path()});
  ASSERT_TRUE(sh.waitForFinished(60000));
  ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();

  const QStringList restored = Files(fresh.path());
  for (const char* f : {"QV.INI", "VuZezo.Ini", "db/Charts.cds", "db/Portfols.cds", "Groups/Demo/Demo.qvw",
                        "sets/default.tcr"})
    EXPECT_TRUE(restored.contains(f)) << f;
  EXPECT_FALSE(restored.contains("Holidays.Qv"));
  EXPECT_TRUE(std::none_of(restored.begin(), restored.end(),
                           [](const QString& f) { return f.startsWith("bin/") || f.startsWith("Data/"); }));
  // VuZezo.Ini gained "Last backup" after the archive was made; the rest is unchanged.
  for (const QString& f : restored)
    if (f != QLatin1String("VuZezo.Ini")) {
      // Comparing with the installation as it is now works because nothing else writes to these
      // files after the archive is made.
      EXPECT_EQ(Bytes(fresh.path() + "/" + f), Bytes(root.FilePath(f))) << f.toStdString();
    }
  const TIniFile copy(fresh.path() + "/VuZezo.Ini");
  // "Directory" is already in the packed copy and "Last backup" is not, so the first is written
  // before packing and the second after success.
  EXPECT_EQ(copy.ReadString("Backup", "Directory", ""), out.path());
  EXPECT_EQ(copy.ReadString("Backup", "Last backup", "<none>"), "<none>");
  EXPECT_EQ(TIniFile(root.FilePath("VuZezo.Ini")).ReadString("Backup", "Last backup", ""),
            out.path() + "/Demo.backup.zip");
}

}  // namespace
