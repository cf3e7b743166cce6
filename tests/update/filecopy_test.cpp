/*
 * Checks three helpers of the copy without a form or an installation: how the previous folder is
 * derived from the new root, which names a mask selects, and what a file copy leaves behind when
 * it succeeds or fails.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "update/filecopy.h"
#include "update/updatefixture.h"

TEST(PreviousInstallDir, IsQv4BesideTheRoot)
{
  // The last folder of the root gives way to Qv4, so "/home/trader/apps/suite5/" becomes
  // "/home/trader/apps/Qv4".
  const struct {
    const char* root;
    const char* previous;
  } cases[] = {
      {"/opt/suite/", "/opt/Qv4"},
      {"/home/trader/apps/suite5/", "/home/trader/apps/Qv4"},
      {"/suite/", "/Qv4"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreviousInstallDir(QString::fromLatin1(c.root)), QString::fromLatin1(c.previous)) << c.root;
}

TEST(MatchingFiles, MasksIgnoreCaseAndAllFilesMeansEveryFile)
{
  QTemporaryDir dir;
  for (const char* name : {"QV.INI", "VuZezo.Ini", "qvRestore.ini", "notes.txt", "README", ".hidden.ini"})
    WriteBytes(dir.filePath(name), "x");
  QDir(dir.path()).mkpath("sub.ini");

  // The order ignores case: by bytes, VuZezo.Ini would come before qvRestore.ini. The folder
  // sub.ini and the hidden file are left out.
  EXPECT_EQ(MatchingFiles(dir.path(), "*.ini"), QStringList({"QV.INI", "qvRestore.ini", "VuZezo.Ini"}));
  EXPECT_EQ(MatchingFiles(dir.path(), "*.*"),
            QStringList({"notes.txt", "QV.INI", "qvRestore.ini", "README", "VuZezo.Ini"}));
  EXPECT_TRUE(MatchingFiles(dir.path() + "/missing", "*.*").isEmpty());
}

TEST(CopyFile, ReplacesTheDestinationWholeOrNotAtAll)
{
  QTemporaryDir dir;
  // The pattern runs through all 256 byte values, since 7 and 256 share no factor, so text
  // conversion or a lost block would show.
  QByteArray big(300 * 1024, '\0');
  for (int i = 0; i < big.size(); ++i)
    big[i] = char(i * 7);
  WriteBytes(dir.filePath("src.bin"), big);
  WriteBytes(dir.filePath("dst.bin"), "old content");

  QString error;
  ASSERT_TRUE(CopyFile(dir.filePath("src.bin"), dir.filePath("dst.bin"), error)) << error.toStdString();
  EXPECT_EQ(ReadBytes(dir.filePath("dst.bin")), big);
  EXPECT_TRUE(error.isEmpty());

  // A destination that cannot be written: an error, and nothing left behind.
  QDir(dir.path()).mkpath("taken");
  EXPECT_FALSE(CopyFile(dir.filePath("src.bin"), dir.filePath("taken"), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
  EXPECT_FALSE(CopyFile(dir.filePath("missing.bin"), dir.filePath("dst.bin"), error));
  EXPECT_EQ(ReadBytes(dir.filePath("dst.bin")), big);
  // Hidden files are listed too, so a leftover temporary file would be seen.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"dst.bin", "src.bin"}));
}
