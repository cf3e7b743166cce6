/*
 * Runs the set editor against set files in a temporary root and checks what reaches the disk, the
 * remembered last set and the ini settings. A message box responder stands in for the user: it
 * stores each text in shown and returns answer, so a test sets answer before the step that asks.
 * Set files and the last set must be written before the form is constructed, since it picks its
 * page and set on opening. A save then passes through the grid check, the name check and the
 * replace question before it writes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "core/widgets/qvgrid.h"
#include "support/testsupport.h"
#include "timing/sets/editsetsform.h"

namespace {

class TEditSetsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir().mkpath(GetSetsDir());
    // The lambda reads answer at the time of each question, so a test can change its reply between
    // two steps.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown.push_back(r.text);
      return answer;
    });
    // Row 0 holds the headings and column 0 the row numbers, so cell (1, 1) is the first ratio and
    // the grid has three rows for two entries.
    TSetTable tcr = {{"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"},
                     {"1", "0.618", "1", "3", "0", "0", "0", "0", "0", "0", "0", "0"},
                     {"2", "1", "2", "0", "2", "0", "0", "0", "0", "0", "0", "0"}};
    WriteSetFile(GetSetsDir() + "default.tcr", tcr);
    WriteSetFile(GetSetsDir() + "mine.tcr", tcr);
  }
  // The responder captures this fixture and must not stay installed after the test.
  void TearDown() override { SetMessageBoxResponder(previous_); }

  TTempRoot root;
  std::vector<QString> shown;
  int answer = mrYes;
  TMessageBoxResponder previous_;
};

}  // namespace

TEST_F(TEditSetsTest, OpensOnTheDefaultSetAndProtectsIt)
{
  TfrmEditSets form;
  // SetUp records no last set, so the form opens on the TCR page with the default set.
  EXPECT_EQ(form.Kind(), skTCR);
  EXPECT_EQ(form.CurrentPath(), GetSetsDir() + "default.tcr");
  EXPECT_EQ(form.CurrentSetName(), "default");
  EXPECT_EQ(form.CurrentGrid()->rowCount(), 3);
  EXPECT_EQ(form.CurrentGrid()->Cell(1, 1), "0.618");
  EXPECT_EQ(form.FileList()->count(), 2);
  EXPECT_FALSE(form.Modified());

  form.Save();
  EXPECT_EQ(shown, std::vector<QString>{"Cannot replace the default set. Use Save As with a different file name."});
  // The default name is protected in either spelling, so a capital letter does not get round the
  // check.
  for (const char* name : {"default", "Default"}) {
    form.BeginSaveAs();
    form.NameEdit()->setText(name);
    form.ConfirmSaveAs();
    EXPECT_EQ(shown.back(), "Cannot replace the default set. Use a different file name");
    form.CancelSaveAs();
  }
  form.FileList()->setCurrentRow(0);  // default.tcr
  form.DeleteSelected();
  EXPECT_EQ(shown.back(), "Cannot delete the default set.");
  EXPECT_TRUE(QFile::exists(GetSetsDir() + "default.tcr"));
}

TEST_F(TEditSetsTest, SaveAsChecksTheGridAndTheName)
{
  TfrmEditSets form;
  TQvGrid* grid = form.CurrentGrid();
  // Dist 5 is refused and 4 is accepted further down. The failed save must put the cursor on this
  // cell so that the user finds it.
  grid->SetCell(2, 2, "5");  // Dist 5
  EXPECT_TRUE(form.Modified());
  form.BeginSaveAs();
  EXPECT_TRUE(form.NamingNewSet());
  form.NameEdit()->setText("fresh");
  form.ConfirmSaveAs();
  EXPECT_EQ(shown.back(), InvalidSetMessage());
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(grid->currentColumn(), 2);
  EXPECT_FALSE(QFile::exists(GetSetsDir() + "fresh.TCR"));

  grid->SetCell(2, 2, "4");
  // A name with a path in it could write outside the sets folder. It is refused and the name strip
  // stays open for another try.
  form.NameEdit()->setText("../x");
  form.ConfirmSaveAs();
  EXPECT_TRUE(form.NamingNewSet());
  EXPECT_FALSE(QFile::exists(root.FilePath("x.TCR")));

  // An existing name asks; No keeps the strip open.
  WriteSetFile(GetSetsDir() + "taken.TCR", {{"x"}});
  // The file on disk has a single row and the edited set has three, so a size of 1 after No proves
  // that nothing was written.
  answer = mrNo;
  form.NameEdit()->setText("taken");
  form.ConfirmSaveAs();
  EXPECT_EQ(shown.back(), "taken exists.\nDo you want to replace it?");
  EXPECT_TRUE(form.NamingNewSet());
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "taken.TCR").size(), 1u);
  answer = mrYes;
  // The strip is still open with the same name, so confirming again is enough and BeginSaveAs is
  // not needed.
  form.ConfirmSaveAs();
  EXPECT_FALSE(form.NamingNewSet());
  EXPECT_FALSE(form.Modified());
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "taken.TCR")[2][2], "4");
  EXPECT_EQ(ReadLastSetFile(skTCR), GetSetsDir() + "taken.TCR");
  // Counted before leaving, because the saved form must close without adding a question.
  const size_t asked = shown.size();
  form.reject();  // nothing unsaved: no question
  EXPECT_EQ(shown.size(), asked);
}

TEST_F(TEditSetsTest, LeavingUnsavedChangesAsksAndCt2WritesItsRatios)
{
  WriteSetFile(GetSetsDir() + "mine.ct2", {{"", "Ratio", "Dist", "Weight"}, {"1", "0.5", "1", "2"}, {"2", "0", "1", "1"}});
  // The last set decides which page opens, so recording a CT2 file here makes the form start on
  // CT2 and not on TCR.
  WriteLastSetFile(skCT2, GetSetsDir() + "mine.ct2");
  TfrmEditSets form;
  ASSERT_EQ(form.Kind(), skCT2);
  EXPECT_FALSE(form.InternalRatios()->isHidden());
  form.ShowPage(skTCR);
  EXPECT_TRUE(form.InternalRatios()->isHidden());
  form.ShowPage(skCT2);
  form.CurrentGrid()->SetCell(1, 1, "0.75");
  // Cancel refuses to leave but keeps the edit, which the Save below still has to write.
  answer = mrCancel;
  EXPECT_FALSE(form.LeaveAllowed());
  EXPECT_EQ(shown.back(),
            "For your changes to take effect you must save this set. \nAre you sure you want to leave without saving it?");
  answer = mrYes;
  form.InternalRatios()->setChecked(true);
  form.Save();
  EXPECT_FALSE(form.Modified());
  // A new ini object reads back what was stored. Row 1 with ratio 0.75 becomes "1,0.75", and row 2
  // with ratio 0 becomes "0,0" although its Dist is 1 as well.
  const TCT2Ratios r = TVuZezoIni().ReadCT2Ratios();
  EXPECT_TRUE(r.UseInternal);
  EXPECT_EQ(r.Rows[0], "1,0.75");
  EXPECT_EQ(r.Rows[1], "0,0");
  EXPECT_EQ(ReadSetFile(GetSetsDir() + "mine.ct2")[1][1], "0.75");
}

// A name typed in another case than a set on disk is that set: the question
// is asked and Yes replaces the one file, keeping its spelling.
TEST_F(TEditSetsTest, SaveAsMatchesAnExistingSetWithoutCase)
{
  const TSetTable shipped = {{"", "Ratio"}, {"1", "0.5"}};
  // The extension is in lower case while the editor adds ".TCR". Where file names are
  // case-sensitive, a save that ignored the existing spelling would leave two files.
  WriteSetFile(GetSetsDir() + "End Of Wave 1.tcr", shipped);
  TfrmEditSets form;
  form.show();
  // Captions alone may not tell the buttons apart, so the parent decides: a button of the name
  // strip has a parent other than the form.
  auto button = [&](const QString& text, bool inStrip) -> QPushButton* {
    for (QPushButton* b : form.findChildren<QPushButton*>())
      if (b->text() == text && (b->parentWidget() != &form) == inStrip)
        return b;
    return nullptr;
  };
  QPushButton* saveAs = button("Save &As", false);
  QPushButton* stripSave = button("&Save", true);
  ASSERT_TRUE(saveAs && stripSave);
  // Lists each spelling of the name found on disk, so exactly one entry means that no second file
  // was made.
  auto setsNamed = [] {
    QStringList out;
    for (const QString& f : QDir(GetSetsDir()).entryList(QDir::Files))
      if (f.compare("End Of Wave 1.tcr", Qt::CaseInsensitive) == 0)
        out << f;
    return out;
  };
  const struct {
    const char* typed;
    const char* ratio;
  } cases[] = {{"End Of Wave 1", "0.786"}, {"END OF WAVE 1", "1.272"}};
  for (const auto& [typed, ratio] : cases) {
    SCOPED_TRACE(typed);
    // Read anew for each case, since the first case has already replaced 0.5 with 0.786.
    const QString before = ReadSetFile(GetSetsDir() + "End Of Wave 1.tcr")[1][1];
    form.CurrentGrid()->SetCell(1, 1, ratio);
    saveAs->click();
    form.NameEdit()->setText(typed);
    answer = mrNo;
    shown.clear();
    stripSave->click();
    // The question repeats the name as typed, while the path checked after Yes keeps the spelling
    // on disk.
    EXPECT_EQ(shown, std::vector<QString>{QString(typed) + " exists.\nDo you want to replace it?"});
    EXPECT_TRUE(form.NamingNewSet()) << "No keeps the name strip open";
    EXPECT_EQ(ReadSetFile(GetSetsDir() + "End Of Wave 1.tcr")[1][1], before);
    answer = mrYes;
    stripSave->click();
    EXPECT_FALSE(form.NamingNewSet());
    EXPECT_EQ(setsNamed(), QStringList{"End Of Wave 1.tcr"}) << "one file";
    EXPECT_EQ(ReadSetFile(GetSetsDir() + "End Of Wave 1.tcr")[1][1], ratio);
    EXPECT_EQ(form.CurrentPath(), GetSetsDir() + "End Of Wave 1.tcr");
    EXPECT_EQ(ReadLastSetFile(skTCR), GetSetsDir() + "End Of Wave 1.tcr");
  }
  // A new name still takes the editor's extension.
  saveAs->click();
  form.NameEdit()->setText("Wave 3");
  shown.clear();
  stripSave->click();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(QFile::exists(GetSetsDir() + "Wave 3.TCR"));
}
