/*
 * Checks how filter strings become Qt name filters and how a QFileDialog is set up for opening and
 * saving. No dialog is shown; the settings are read back from the object after SetUpFileDialog has
 * filled it.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>

#include "core/files/filedialogs.h"
#include "support/testsupport.h"

TEST(FileDialogs, FiltersBecomeQtNameFilters)
{
  EXPECT_EQ(DialogFilterToQt("Workspaces (*.xml)|*.xml|All files|*.*"),
            QStringList({"Workspaces (*.xml)", "All files (*.*)"}));
  // Qt separates patterns by blanks, so the semicolon is replaced, and a label without its pattern
  // gets it in parentheses.
  EXPECT_EQ(DialogFilterToQt("Pictures|*.gif;*.bmp"), QStringList({"Pictures (*.gif *.bmp)"}));
  EXPECT_EQ(DialogFilterToQt("Text (*.txt);;Any (*)"), QStringList({"Text (*.txt)", "Any (*)"}));
  EXPECT_TRUE(DialogFilterToQt("").isEmpty());
}

TEST(FileDialogs, SetUpForOpenAndSave)
{
  TTempRoot root;
  {
    QFileDialog dialog;
    SetUpFileDialog(dialog, false, root.Path(), "Templates|*.xml", "a.xml", ".xml");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    // Canonical paths on both sides keep a symbolic link or a trailing slash in the temporary path
    // from failing the comparison.
    EXPECT_EQ(QFileInfo(dialog.directory().path()).canonicalFilePath(),
              QFileInfo(root.Path()).canonicalFilePath());
    EXPECT_EQ(dialog.nameFilters(), QStringList({"Templates (*.xml)"}));
    EXPECT_EQ(dialog.defaultSuffix(), "xml");
  }
  {
    QFileDialog dialog;
    SetUpFileDialog(dialog, true, root.Path(), "", "", "gif");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.defaultSuffix(), "gif");
  }
}

TEST(FileDialogs, ProposedNameOutsideTheFolderIsLeftOut)
{
  TTempRoot root;
  root.WriteFile("evil.xml", "x");
  TLogCapture log;
  QFileDialog dialog;
  // Seen from db, the proposed name points at the file just written in the root. The set-up warns
  // and goes on without a proposed name.
  SetUpFileDialog(dialog, true, root.FilePath("db"), "", "../evil.xml", "xml");
  EXPECT_TRUE(log.ContainsLevel(llWarning));
  for (const QString& f : dialog.selectedFiles())
    EXPECT_FALSE(f.contains("evil")) << f.toStdString();
}
