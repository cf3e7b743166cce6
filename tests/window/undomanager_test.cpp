/*
 * Exercises the numbered snapshot names that TUndoManager hands out and the folder that holds
 * them. The fixture points the undo folder at a path below a temporary root before each test and
 * clears that setting afterwards, so it does not carry over into the next test. The tests cover
 * push and pop order, distinct base names, folder permissions, refusal of a linked folder and the
 * choice of files that the clean-up deletes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "window/undomanager.h"
#include "support/testsupport.h"

namespace {

class UndoManagerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The link test needs this path to be still free after SetUp, since QFile::link does not
    // replace an existing entry.
    folder_ = root_.FilePath(QStringLiteral("undo"));
    SetUndoDir(folder_);
  }
  void TearDown() override { SetUndoDir(QString()); }

  TTempRoot root_;
  QString folder_;
};

TEST_F(UndoManagerTest, PushesAndPopsNumberSnapshotsLastFirst)
{
  TUndoManager undo;
  EXPECT_FALSE(undo.CanUndo());
  // Popping with nothing pushed gives an empty name and must not move the counter: the first push
  // below still gets number 0.
  EXPECT_TRUE(undo.PopFileName().isEmpty());
  const QString a = undo.PushFileName();
  const QString b = undo.PushFileName();
  const QString c = undo.PushFileName();
  EXPECT_TRUE(a.endsWith(QStringLiteral("Undo0.~#~")));
  EXPECT_TRUE(c.endsWith(QStringLiteral("Undo2.~#~")));
  EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(folder_).absoluteFilePath());
  EXPECT_EQ(undo.PopFileName(), c);
  EXPECT_EQ(undo.PopFileName(), b);
  // A push after an undo takes the number just popped.
  EXPECT_EQ(undo.PushFileName(), b);
  EXPECT_EQ(undo.PopFileName(), b);
  EXPECT_EQ(undo.PopFileName(), a);
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_TRUE(undo.PopFileName().isEmpty());
}

TEST_F(UndoManagerTest, ManagersMadeTogetherNeverShareANameAndNamesAreNotTheTimeAlone)
{
  TUndoManager one;
  TUndoManager two;
  EXPECT_NE(one.BaseName(), two.BaseName());
  for (const QString& name : {one.BaseName(), two.BaseName()}) {
    EXPECT_TRUE(name.startsWith(QStringLiteral("Qv")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("Undo")));
    // 14 digits of the time and 16 random hex digits.
    EXPECT_EQ(name.size(), 2 + 14 + 16 + 4);
  }
}

TEST_F(UndoManagerTest, FolderIsOwnerOnlyEvenWhenItWasOpenToOthers)
{
  ASSERT_TRUE(QDir().mkpath(folder_));
  // Opens the folder to everyone first, so the checks below pass only if UndoDir() tightens a
  // folder that already exists.
  QFile::setPermissions(folder_, QFileDevice::Permissions(0x7777));
  ASSERT_FALSE(UndoDir().isEmpty());
  const QFileDevice::Permissions p = QFileInfo(folder_).permissions();
  EXPECT_TRUE(p.testFlag(QFileDevice::WriteOwner));
  EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
}

TEST_F(UndoManagerTest, FolderReachedThroughALinkIsRefused)
{
  const QString real = root_.FilePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(real));
  ASSERT_TRUE(QFile::link(real, folder_));
  TLogCapture log;
  EXPECT_TRUE(UndoDir().isEmpty());
  TUndoManager undo;
  EXPECT_TRUE(undo.PushFileName().isEmpty());
  EXPECT_TRUE(log.Contains(QStringLiteral("No private folder for undo snapshots")));
}

TEST_F(UndoManagerTest, StartUpCleanUpDeletesOnlySnapshotFiles)
{
  const QString dir = UndoDir();
  ASSERT_FALSE(dir.isEmpty());
  const QStringList gone = {QStringLiteral("Qv1Undo3.~#~"), QStringLiteral("Qv20240101Undo0.~#~")};
  const QStringList kept = {QStringLiteral("Qv1Redo3.~#~"), QStringLiteral("Qv1Undo3.txt"),
                            QStringLiteral("XQv1Undo3.~#~"), QStringLiteral("QvUndo.~#~.bak")};
  for (const QString& name : gone + kept) {
    // The name is joined straight onto dir, which relies on UndoDir() ending its path with a
    // separator.
    QFile f(dir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // A link with a snapshot's name is not followed.
  const QString outside = root_.FilePath(QStringLiteral("precious.txt"));
  root_.WriteFile(QStringLiteral("precious.txt"), "keep");
  ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("Qv9Undo9.~#~")));

  DeleteUndoFiles();
  for (const QString& name : gone)
    EXPECT_FALSE(QFileInfo::exists(dir + name)) << name.toStdString();
  for (const QString& name : kept)
    EXPECT_TRUE(QFileInfo::exists(dir + name)) << name.toStdString();
  // Only the target is checked; whether the link itself goes is left open.
  EXPECT_TRUE(QFileInfo::exists(outside));
}

}  // namespace
