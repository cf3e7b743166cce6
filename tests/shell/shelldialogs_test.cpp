/*
 * Drives small shell dialogs directly, through their own methods and widgets rather than by
 * showing them, and checks what they display and what they store. The tests that store something
 * write a list or an ini value first, prepare or build the form over it, act on the form, then
 * read the stored value back. Process-wide state, such as the message box responder and the
 * application version, is put back at the end of the test that changes it.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "shell/dialogs/aboutform.h"
#include "shell/dialogs/defaulttemplateform.h"
#include "shell/dialogs/editlistbaseform.h"
#include "shell/dialogs/getintegerform.h"
#include "shell/dialogs/keyshortcutsform.h"
#include "shell/dialogs/programversion.h"
#include "support/testsupport.h"

namespace {

TEST(GetIntegerForm, ValueStaysWithinRange)
{
  // The range 1 to 90 binds later edits too: setting 0 gives 1, the lower bound.
  TGetIntegerForm form;
  form.Prepare(QStringLiteral("Auto Flipping"), QStringLiteral("Interval (seconds):"), 60, 1, 90);
  EXPECT_EQ(form.windowTitle(), "Auto Flipping");
  EXPECT_EQ(form.Value(), 60);
  form.SpinEdit()->setValue(0);
  EXPECT_EQ(form.Value(), 1);
}

// A form over a stored list of three symbols. The form is constructed before SetUp runs, so it
// takes the list in Prepare, which has to follow SaveIniList.
class SymbolHistory : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The three are not in alphabetical order, so sorting shows: CL moves from row 1 to row 0.
    SaveIniList(QStringLiteral("Symbols"), {QStringLiteral("ES"), QStringLiteral("CL"), QStringLiteral("GC")},
                false);
    form.Prepare();
  }
  TTempRoot root;
  TEditListBaseForm form;
};

TEST_F(SymbolHistory, LoadsTitleAndItems)
{
  EXPECT_EQ(form.windowTitle(), "Edit Symbol History");
  ASSERT_EQ(form.List()->count(), 3);
  EXPECT_EQ(form.List()->item(0)->text(), "ES");
}

TEST_F(SymbolHistory, DeletingTheLastSelectsTheNewLast)
{
  // Row 2 is the last of three; once it is deleted row 1 is the last, and the selection moves
  // there instead of being lost.
  form.List()->setCurrentRow(2);
  form.DeleteSelected();
  ASSERT_EQ(form.List()->count(), 2);
  EXPECT_EQ(form.List()->currentRow(), 1);
}

TEST_F(SymbolHistory, SortedDisablesMoves)
{
  form.List()->setCurrentRow(1);
  EXPECT_TRUE(form.UpButton()->isEnabled());
  EXPECT_TRUE(form.DownButton()->isEnabled());
  form.SortedBox()->setChecked(true);
  // Sorting can move the current item, so the middle row is selected again. There both moves would
  // be possible, which leaves the sorting as the reason they are disabled.
  form.List()->setCurrentRow(1);
  EXPECT_FALSE(form.UpButton()->isEnabled());
  EXPECT_FALSE(form.DownButton()->isEnabled());
  EXPECT_EQ(form.List()->item(0)->text(), "CL");
}

TEST_F(SymbolHistory, MoveAndSaveWritesTheNewOrder)
{
  // GC goes from row 2 to row 1 and the selection goes with it, giving ES, GC, CL.
  form.List()->setCurrentRow(2);
  form.MoveUp();
  EXPECT_EQ(form.List()->currentRow(), 1);
  form.SaveList();
  QStringList stored;
  EXPECT_FALSE(LoadIniList(QStringLiteral("Symbols"), stored));
  EXPECT_EQ(stored, QStringList({"ES", "GC", "CL"}));
}

TEST_F(SymbolHistory, ClearAllAsksFirst)
{
  int asked = 0;
  // The first question is answered No and keeps all three items, the second Yes and empties the
  // list. The responder refers to the local counter, so it has to be replaced before the test
  // returns.
  auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    ++asked;
    EXPECT_EQ(r.text, "Are you sure you want to delete your symbol history?");
    return asked == 1 ? mrNo : mrYes;
  });
  form.ClearAll();
  EXPECT_EQ(form.List()->count(), 3);
  form.ClearAll();
  EXPECT_EQ(form.List()->count(), 0);
  EXPECT_FALSE(form.ClearAllButton()->isEnabled());
  SetMessageBoxResponder(previous);
}

TEST(DefaultTemplateForm, ClearThenOkStoresNoTemplate)
{
  TTempRoot root;
  root.WriteFile("templates/Basic.tpl", "<x/>");
  root.WriteFile("templates/Swing.tpl", "<x/>");
  // Written before the form is built, because the form selects the stored template on its own.
  WriteIniString(QvIniName(), QStringLiteral("Livedata"), QStringLiteral("DefaultTemplate"),
                 QStringLiteral("Swing.tpl"));
  {
    TDefaultTemplateForm form;
    EXPECT_EQ(form.List()->currentItem()->text(), "Swing.tpl");
    EXPECT_EQ(form.SelectionText(), "Swing.tpl");
    form.List()->setCurrentRow(0);
    EXPECT_EQ(form.SelectionText(), "Basic.tpl");
    // Clear alone is not what is tested: Accept follows it, and the stored default is then empty
    // although a row had been selected.
    form.Clear();
    form.Accept();
  }
  EXPECT_TRUE(DefaultLiveTemplate().isEmpty());
}

TEST(KeyShortcuts, RowsInAKeyColumnOf21)
{
  const QStringList lines = KeyShortcutsText().split('\n');
  ASSERT_GT(lines.size(), 60);
  EXPECT_TRUE(lines[0].startsWith("Press this key(s)    To do this"));
  // Keys are padded to 21 characters. "[Shift]+[Right arrow]" is exactly 21 long, so its
  // description follows with no space between.
  EXPECT_EQ(lines[2], QStringLiteral("[+]").leftJustified(21) + "Show more bars");
  EXPECT_TRUE(lines.contains(QStringLiteral("[Shift]+[Right arrow]").leftJustified(21) +
                             "Move marker to right by pivot"));
  // 17 groups, each followed by an empty line.
  EXPECT_EQ(lines.count(QString()), 17);
  EXPECT_EQ(lines[8], QString()) << "the scrolling group ends after six rows";
}

TEST(AboutBox, VersionLabel)
{
  const QString old = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion(QStringLiteral("5.0.84"));
  EXPECT_EQ(ProgramVersionText(), "ver 5.0.84.0");
  TAboutQv box;
  EXPECT_EQ(box.VersionLabelText(), "ver 5.0.84.0");
  QCoreApplication::setApplicationVersion(QString());
  EXPECT_TRUE(ProgramVersionText().isEmpty());
  QCoreApplication::setApplicationVersion(old);
}

}  // namespace
