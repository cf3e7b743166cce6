/*
 * Checks how the root folder is found from the program's folder and how the getters build their
 * paths below it. The tests on a TTempRoot create it first, since from then on GetRootDir answers
 * with its path. That path ends in a slash, so the expected suffixes are simply appended. The last
 * test takes the root away and expects empty paths.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/files/directories.h"
#include "support/testsupport.h"

TEST(Directories, RootFromProgramFolder)
{
  struct Case { const char* programDir; const char* root; };
  // The first path part equal to "bin" in either case ends the root, so "/a/bin/b/bin" gives
  // "/a/". Parts that merely contain it, such as "binaries" or "bin2", do not count.
  const Case cases[] = {
      {"/opt/tool/Bin", "/opt/tool/"},
      {"/opt/Tool/BIN/", "/opt/Tool/"},
      {"/opt/tool/bin/sub", "/opt/tool/"},
      {"/opt/binaries/x", ""},
      {"/opt/mybin/bin2", ""},
      {"/opt/tool", ""},
      {"/a/bin/b/bin", "/a/"},
      {"bin/x", "./"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RootDirFromProgramDir(c.programDir), QString(c.root)) << c.programDir;
}

TEST(Directories, GettersOnTemporaryRoot)
{
  TTempRoot root;
  EXPECT_EQ(GetRootDir(), root.Path());

  // exists: whether the path is a folder after the call (TTempRoot makes db/).
  struct Case { QString (*getter)(); const char* suffix; bool exists; };
  const Case cases[] = {
      {GetDbDir, "db/", true},
      {GetSetsDir, "sets/", false},
      {GetQvSetsDir, "QvSets/", false},
      {GetTemplatesDir, "templates", true},
      {GetGroupsDir, "Groups", true},
      {GetDatesDir, "Dates", true},
      {GetAlertsDir, "alerts", true},
      {GetExportDir, "Export", true},
      {GetMatrixCyclesDir, "MatrixCycles/", true},
      {GetFormulasDir, "Formulas/", true},
      {GetIniPath, "QV.INI", false},
  };
  for (const auto& c : cases) {
    // The getter has to run before the isDir check, because for several folders the call itself
    // creates them.
    const QString path = c.getter();
    EXPECT_EQ(path, root.Path() + c.suffix);
    EXPECT_EQ(QFileInfo(path).isDir(), c.exists) << c.suffix;
  }
}

TEST(Directories, FoldersResolvedWithoutCase)
{
  TTempRoot root;
  QDir(root.Path()).mkpath("bin/sounds");
  QDir(root.Path()).mkpath("TEMPLATES");
  root.WriteFile("qv.ini", "");

  EXPECT_EQ(GetBinDir(), root.Path() + "bin/");
  EXPECT_EQ(GetSoundsDir(), root.Path() + "bin/sounds/");
  EXPECT_EQ(GetTemplatesDir(), root.Path() + "TEMPLATES");
  // A new "templates" beside the existing "TEMPLATES" would mean the lookup had minded case. The
  // check needs a file system that tells the two names apart.
  EXPECT_FALSE(QFileInfo::exists(root.Path() + "templates"));
  EXPECT_EQ(GetIniPath(), root.Path() + "qv.ini");
  EXPECT_EQ(ResolveNoCase(root.Path() + "bin", "SOUNDS"), root.Path() + "bin/sounds");
  // Nothing of that name: the spelling asked for.
  EXPECT_EQ(GetSetsDir(), root.Path() + "sets/");
}

TEST(Directories, EmptyRootGivesEmptyCheckedFolders)
{
  // A root found from the program's own path would keep GetRootDir from being empty even without
  // the variable.
  if (!RootDirFromProgramDir(QCoreApplication::applicationDirPath()).isEmpty())
    GTEST_SKIP() << "test program lies under a bin folder";
  struct TUnsetRoot {
    QByteArray old = qgetenv("TESSALINE_ROOT");
    TUnsetRoot() { qunsetenv("TESSALINE_ROOT"); }
    // Runs when the test ends, also after a failed check, so later tests in the same process find
    // the variable again.
    ~TUnsetRoot() { if (!old.isEmpty()) qputenv("TESSALINE_ROOT", old); }
  } unset;
  EXPECT_TRUE(GetRootDir().isEmpty());
  EXPECT_TRUE(GetMatrixCyclesDir().isEmpty());
  EXPECT_TRUE(GetFormulasDir().isEmpty());
  // With no root the bare name would be relative, and a folder made from it would land in the
  // current directory.
  EXPECT_FALSE(QFileInfo::exists("MatrixCycles"));
}
