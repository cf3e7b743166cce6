/*
 * Runs the dialogs that save, open and delete workspaces and manage their groups, without a user
 * and on a temporary folder tree. SetUp builds the tree, a test points the form at a folder and
 * then calls the method behind a button. Questions and refusals pass through the message box
 * responder, so a TAnswers object has to exist before a call that may ask, and its texts show what
 * was said. Results are read from the form and from the disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "shell/workspace/manageworkspacesform.h"
#include "shell/workspace/newgroupform.h"
#include "support/testsupport.h"

namespace {

// Answers every box with the given result and keeps the texts.
class TAnswers {
public:
  // The responder captures this, so the object has to stay where it is while it is installed. The
  // earlier responder is kept for the destructor.
  explicit TAnswers(int answer)
  {
    previous_ = SetMessageBoxResponder([this, answer](const TMessageRequest& r) {
      texts.push_back(r.text);
      return answer;
    });
  }
  // Objects that overlap have to end in reverse order for the right responder to come back; C++
  // scopes see to that.
  ~TAnswers() { SetMessageBoxResponder(previous_); }
  QStringList texts;

private:
  TMessageBoxResponder previous_;
};

// Gives each test the groups Futures (with the subgroup Grains) and Stocks, two files in Futures,
// and a folder beside the groups that must never be touched.
class WorkspaceDialogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // root_ is a member and therefore constructed before SetUp runs, so the groups folder is asked
    // for when the temporary root is already in place.
    groups_ = GetGroupsDir();
    QDir().mkpath(groups_ + QStringLiteral("/Futures/Grains"));
    QDir().mkpath(groups_ + QStringLiteral("/Stocks"));
    root_.WriteFile(QStringLiteral("Groups/Futures/Corn.qvw"), "<workspace/>");
    root_.WriteFile(QStringLiteral("Groups/Futures/notes.txt"), "x");
    // A sibling whose name begins like the groups folder.
    QDir().mkpath(root_.FilePath(QStringLiteral("GroupsOld/Keep")));
    root_.WriteFile(QStringLiteral("GroupsOld/Keep/Old.qvw"), "<workspace/>");
  }

  // Resolves links, so that two spellings of one folder compare equal. Qt returns an empty string
  // for a path that does not exist, so this is for existing paths.
  QString Real(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }

  TTempRoot root_;
  QString groups_;
};

TEST_F(WorkspaceDialogTest, SaveNameGetsTheWorkspaceExtensionAndStaysInTheFolder)
{
  TManageWorkspacesForm form;
  form.SetSaveMode();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Save Workspace"));
  form.SetDirectory(groups_ + QStringLiteral("/Futures"));
  auto* name = form.findChild<QLineEdit*>(QStringLiteral("workspaceName"));
  struct Case {
    const char* typed;
    // The text behind the last dot is replaced: "a.b.c" becomes "a.b.qvw". By the same rule ".."
    // loses its last dot and gives "..qvw", a plain file name, whereas a name with a slash is
    // refused.
    const char* file;  // empty: refused
  } cases[] = {{"My.Setup", "My.qvw"}, {"Plain", "Plain.qvw"}, {"a.b.c", "a.b.qvw"},
               {"../../escape", ""},   {"sub/x", ""},          {"..", "..qvw"}};
  for (const Case& c : cases) {
    name->setText(QLatin1String(c.typed));
    // Only the folder is resolved, as the file to be saved need not exist and would resolve to
    // nothing.
    const QString want =
        *c.file ? Real(groups_ + QStringLiteral("/Futures")) + QLatin1Char('/') + QLatin1String(c.file)
                : QString();
    EXPECT_EQ(form.SaveFileName(), want) << c.typed;
  }
  // A refused name is shown and the dialog stays.
  TAnswers answers(mrOk);
  name->setText(QStringLiteral("../../escape"));
  form.show();
  form.ModeButtonClicked();
  EXPECT_EQ(answers.texts.size(), 1);
  // 0 is also the result of a dialog that has not finished, so the visibility check below is what
  // shows that it stayed open.
  EXPECT_EQ(form.result(), 0);
  EXPECT_TRUE(form.isVisible());
  name->clear();
  EXPECT_FALSE(form.ModeButtonEnabled());
}

TEST_F(WorkspaceDialogTest, SavingOverAFileAsksAndNoKeepsTheDialogOpen)
{
  TManageWorkspacesForm form;
  form.SetSaveMode();
  form.SetDirectory(groups_ + QStringLiteral("/Futures"));
  form.SetFile(QStringLiteral("Corn.qvw"));
  auto* name = form.findChild<QLineEdit*>(QStringLiteral("workspaceName"));
  EXPECT_EQ(name->text(), QStringLiteral("Corn.qvw"));
  form.show();
  {
    // The block ends the "no" answers before the "yes" ones are installed.
    TAnswers no(mrNo);
    form.ModeButtonClicked();
    ASSERT_EQ(no.texts.size(), 1);
    EXPECT_TRUE(no.texts[0].endsWith(QStringLiteral("Corn.qvw\" alread exists.\n\rDo you want to replace it?")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Corn.qvw"));
  }
  TAnswers yes(mrYes);
  form.ModeButtonClicked();
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(WorkspaceDialogTest, FoldersOutsideTheGroupsAreNeverChosen)
{
  TManageWorkspacesForm form;
  form.SetOpenMode();
  const QString groups = Real(groups_);
  // "GroupsOld" begins with the text "Groups", so comparing path beginnings without a separator
  // would let it in. The form falls back to the groups folder, as it does for the parent folder
  // next.
  form.SetDirectory(root_.FilePath(QStringLiteral("GroupsOld/Keep")));
  EXPECT_EQ(Real(form.CurrentFolder()), groups);
  form.SetDirectory(root_.Path());
  EXPECT_EQ(Real(form.CurrentFolder()), groups);
  EXPECT_FALSE(form.InsideGroups(root_.FilePath(QStringLiteral("GroupsOld"))));
  EXPECT_TRUE(form.InsideGroups(groups_ + QStringLiteral("/Stocks")));
  // A link inside the groups that leads out of them is no group.
  ASSERT_TRUE(QFile::link(root_.FilePath(QStringLiteral("GroupsOld")), groups_ + QStringLiteral("/Link")));
  EXPECT_FALSE(form.InsideGroups(groups_ + QStringLiteral("/Link")));
  // A second form is made once the link exists, so its tree is built with the link on disk and has
  // to leave it out.
  TManageWorkspacesForm again;
  QStringList names;
  auto* tree = again.findChild<QTreeWidget*>(QStringLiteral("folderTree"));
  // The iterator visits a parent before its children, which puts Grains between Futures and
  // Stocks.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    names << (*it)->text(0);
  EXPECT_EQ(names, QStringList({"Groups", "Futures", "Grains", "Stocks"}));
}

TEST_F(WorkspaceDialogTest, OpenModeListsEveryFileAndNeedsASelection)
{
  TManageWorkspacesForm form;
  form.SetOpenMode();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Open Workspace"));
  form.SetDirectory(groups_ + QStringLiteral("/Futures"));
  auto* files = form.findChild<QListWidget*>(QStringLiteral("fileList"));
  // Corn.qvw and notes.txt: the list is not narrowed to workspace files.
  ASSERT_EQ(files->count(), 2);
  EXPECT_FALSE(form.ModeButtonEnabled());
  EXPECT_TRUE(form.SelectedFile().isEmpty());
  form.SetFile(QStringLiteral("Corn.qvw"));
  EXPECT_TRUE(form.ModeButtonEnabled());
  EXPECT_EQ(Real(form.SelectedFile()), Real(groups_ + QStringLiteral("/Futures/Corn.qvw")));
}

TEST_F(WorkspaceDialogTest, GroupIsDeletedOnlyInsideTheGroupsAndAfterConfirmation)
{
  TManageWorkspacesForm form;
  form.SetDeleteMode();
  EXPECT_FALSE(form.DeleteGroupEnabled()) << "never the Groups folder itself";
  form.SetDirectory(groups_ + QStringLiteral("/Futures"));
  ASSERT_TRUE(form.DeleteGroupEnabled());
  {
    TAnswers no(mrNo);
    form.DeleteGroup();
    ASSERT_EQ(no.texts.size(), 1);
    EXPECT_TRUE(no.texts[0].contains(QStringLiteral("\"Futures\"")));
  }
  // Answering no must leave the group and its files on the disk.
  EXPECT_TRUE(QFileInfo::exists(groups_ + QStringLiteral("/Futures/Corn.qvw")));
  {
    TAnswers yes(mrYes);
    form.DeleteGroup();
  }
  // Futures still held files and the subgroup Grains, so the deletion covers the whole tree below
  // it.
  EXPECT_FALSE(QFileInfo::exists(groups_ + QStringLiteral("/Futures")));
  EXPECT_TRUE(QFileInfo::exists(groups_ + QStringLiteral("/Stocks")));
  EXPECT_TRUE(QFileInfo::exists(root_.FilePath(QStringLiteral("GroupsOld/Keep/Old.qvw"))));
  // The entry above the deleted one is selected.
  EXPECT_EQ(Real(form.CurrentFolder()), Real(groups_));
}

TEST_F(WorkspaceDialogTest, DeletingAWorkspaceAsksWithItsName)
{
  TManageWorkspacesForm form;
  form.SetDeleteMode();
  form.SetDirectory(groups_ + QStringLiteral("/Futures"));
  form.SetFile(QStringLiteral("Corn.qvw"));
  ASSERT_TRUE(form.DeleteWorkspaceEnabled());
  {
    TAnswers no(mrNo);
    form.DeleteWorkspace();
    ASSERT_EQ(no.texts.size(), 1);
    EXPECT_EQ(no.texts[0], QStringLiteral("Are you sure you want to\n\rdelete \"Corn.qvw\"?"));
  }
  EXPECT_TRUE(QFileInfo::exists(groups_ + QStringLiteral("/Futures/Corn.qvw")));
  TAnswers yes(mrYes);
  form.DeleteWorkspace();
  EXPECT_FALSE(QFileInfo::exists(groups_ + QStringLiteral("/Futures/Corn.qvw")));
  // notes.txt is left, so the list was refreshed after the deletion.
  EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("fileList"))->count(), 1);
}

TEST_F(WorkspaceDialogTest, NewGroupIsMadeInTheSelectedFolderAndSelected)
{
  TManageWorkspacesForm form;
  form.SetGroupsMode();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Groups"));
  form.SetDirectory(groups_ + QStringLiteral("/Stocks"));
  // The asker stands in for the name dialog and returns the name at once.
  form.SetGroupNameAsker([](const QString&) { return QStringLiteral("Tech"); });
  form.NewGroup();
  EXPECT_TRUE(QFileInfo(groups_ + QStringLiteral("/Stocks/Tech")).isDir());
  // The new group becomes the current folder, so the next NewGroup call starts from Tech and no
  // longer from Stocks.
  EXPECT_EQ(Real(form.CurrentFolder()), Real(groups_ + QStringLiteral("/Stocks/Tech")));
  // A name that leaves the folder makes nothing.
  TAnswers answers(mrOk);
  form.SetGroupNameAsker([](const QString&) { return QStringLiteral("../../Outside"); });
  form.NewGroup();
  EXPECT_FALSE(QFileInfo::exists(root_.FilePath(QStringLiteral("Outside"))));
  EXPECT_EQ(answers.texts.size(), 1);
}

TEST_F(WorkspaceDialogTest, NewGroupFormRefusesAUsedOrInvalidName)
{
  TnewGroupForm form;
  form.SetParentFolder(groups_);
  form.show();
  // One name that exists in the parent folder, one blank, one with a separator and one that means
  // the parent. Each pass has its own TAnswers, so the count of one message starts afresh.
  for (const char* name : {"Futures", "  ", "a/b", ".."}) {
    TAnswers answers(mrOk);
    form.NameEdit()->setText(QLatin1String(name));
    form.accept();
    ASSERT_EQ(answers.texts.size(), 1) << name;
    EXPECT_TRUE(answers.texts[0].endsWith(QStringLiteral(" is in use, or is not valid")));
    EXPECT_TRUE(form.isVisible());
  }
  // Spaces around the name are cut off before it is checked and returned.
  form.NameEdit()->setText(QStringLiteral("  Options "));
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.GroupName(), QStringLiteral("Options"));
}

}  // namespace
