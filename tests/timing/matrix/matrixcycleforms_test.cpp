// "Matrix Cycles" and "Edit Matrix Cycles" driven through their controls.

#include "timing/dialogs/matrixcycleforms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "core/log/messages.h"
#include "core/widgets/colorcombo.h"
#include "support/chartboxfixture.h"
#include "support/testsupport.h"
#include "timing/matrix/matrixcycles.h"

namespace {

// Gives each test a 60-day chart, five templates and one market, and answers message boxes with
// answer_ while keeping their texts in asked_.
class MatrixCycleFormsTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    OpenDaily(60);
    // The four templates have no file extension and Moon has one, so the dialog must list both
    // kinds.
    for (int n = 1; n <= 4; ++n)
      root_.WriteFile(QStringLiteral("MatrixCycles/Templates/MT%1").arg(n), "mm/dd/yyyy\n1,01/08/2024\n");
    root_.WriteFile(QStringLiteral("MatrixCycles/Templates/Moon.txt"), "mm/dd/yyyy\n1,01/10/2024\n");
    // A line holds the point number, its value and the two ends of its window. The file's number
    // selects the cycle, and Cycle2 feeds the mid-term one.
    root_.WriteFile(QStringLiteral("MatrixCycles/Markets/ES/Cycle2.mc"), "1,10,-4,24\n2,20,6,34\n");
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      asked_ << r.text;
      return answer_;
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }

  // Returns "missing" when the file cannot be opened, which keeps an absent file apart from an
  // empty one.
  QString Read(const QString& rel)
  {
    QFile f(root_.FilePath(rel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("missing");
  }
  void SetCell(TEditMatrixCyclesForm& d, int row, int column, const QString& text)
  {
    // The table takes ownership of the new item and deletes the one it replaces. Row and column
    // count from 0.
    d.mcGrid->setItem(row, column, new QTableWidgetItem(text));
  }

  TMessageBoxResponder previous_;
  QStringList asked_;
  int answer_ = mrYes;
};

TEST_F(MatrixCycleFormsTest, OkNeedsAMarketForCyclesAndATemplateForTheTemplate)
{
  TMatrixCycleManager& m = *box_->MatrixCycles();
  TMatrixCyclesForm d;
  d.Fill(&m);
  EXPECT_EQ(d.FoldersComboBox->count(), 1);
  ASSERT_EQ(d.TemplatesListBox->count(), 5);
  EXPECT_EQ(d.TemplatesListBox->item(0)->text(), QStringLiteral("Moon"));
  EXPECT_TRUE(d.OkButton->isEnabled());

  // A ticked cycle needs a market and a ticked template needs a chosen file. OK is disabled until
  // each ticked box has its choice.
  d.MidTermSelectedCheckBox->setChecked(true);
  EXPECT_FALSE(d.OkButton->isEnabled());
  d.FoldersComboBox->setCurrentIndex(0);
  EXPECT_TRUE(d.OkButton->isEnabled());
  d.TemplateSelectedCheckBox->setChecked(true);
  EXPECT_FALSE(d.OkButton->isEnabled());
  d.TemplatesListBox->setCurrentRow(0);
  EXPECT_TRUE(d.OkButton->isEnabled());

  d.MidTermColorComboBox->SetColor(0x00FF00);
  d.OkButton->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(m.MidTerm()->Selected);
  EXPECT_EQ(m.MidTerm()->Color, TColor(0x00FF00));
  // The counts match the files: two lines in Cycle2.mc and one in Moon.txt.
  EXPECT_EQ(m.MidTerm()->Points().size(), 2u);
  EXPECT_EQ(m.TemplateLayer()->Points().size(), 1u);
  EXPECT_EQ(m.DataPath(), QStringLiteral("ES"));
  // The manager keeps the file name with its extension, although the list shows only "Moon".
  EXPECT_EQ(m.Template(), QStringLiteral("Moon.txt"));

  // Reopened, the dialog shows the choices; "&None" clears every box.
  TMatrixCyclesForm again;
  again.Fill(&m);
  EXPECT_EQ(again.FoldersComboBox->currentText(), QStringLiteral("ES"));
  EXPECT_EQ(again.TemplatesListBox->currentItem()->text(), QStringLiteral("Moon"));
  EXPECT_TRUE(again.MidTermSelectedCheckBox->isChecked());
  again.NoneButton->click();
  EXPECT_FALSE(again.MidTermSelectedCheckBox->isChecked());
  EXPECT_FALSE(again.TemplateSelectedCheckBox->isChecked());
  // Clear All Inversions acts at once, Cancel or not.
  m.MidTerm()->Points()[1]->Invert();
  again.ClearInversionsButton->click();
  // Cancel drops the boxes cleared by None, so the cycle stays selected, but the inversion already
  // cleared does not come back.
  again.CancelButton->click();
  EXPECT_FALSE(m.MidTerm()->Points()[1]->Flipped);
  EXPECT_TRUE(m.MidTerm()->Selected);
}

TEST_F(MatrixCycleFormsTest, ATypedMarketOutsideTheMarketsFolderIsRefused)
{
  TMatrixCycleManager& m = *box_->MatrixCycles();
  TMatrixCyclesForm d;
  d.Fill(&m);
  d.ShortTermSelectedCheckBox->setChecked(true);
  // This folder exists, so it is refused for lying outside the markets folder and not for being
  // absent.
  d.FoldersComboBox->setEditText(QStringLiteral("../Templates"));
  d.OkButton->click();
  EXPECT_NE(d.result(), QDialog::Accepted);
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_FALSE(m.ShortTerm()->Selected);
  EXPECT_TRUE(m.DataPath().isEmpty());
}

TEST_F(MatrixCycleFormsTest, SavingAColumnWritesItsPointsWithWindowsAfterTheQuestions)
{
  TEditMatrixCyclesForm d;
  // Saving is disabled while the form has neither a name nor any points.
  EXPECT_FALSE(d.SaveButton[2]->isEnabled());
  d.NameEdit->setText(QStringLiteral("Corn"));
  SetCell(d, 0, 2, QStringLiteral("100"));
  SetCell(d, 1, 2, QStringLiteral("160"));
  SetCell(d, 3, 2, QStringLiteral("999"));  // after the empty row 3: not written
  SetCell(d, 0, 0, QStringLiteral("5"));
  // Not a number, so this column has one valid point and its file gets a single line.
  SetCell(d, 1, 0, QStringLiteral("x"));
  ASSERT_TRUE(d.SaveButton[2]->isEnabled());
  // Button and column index 2 belong to cycle 3, as the indexes start at 0.
  d.SaveButton[2]->click();
  EXPECT_EQ(asked_, QStringList{QStringLiteral("2 valid points found. Do you want to save?")});
  // The window runs from 30 below to 30 above each value, so 100 gives 70 and 130. The single
  // point in the first column has no window.
  EXPECT_EQ(Read("MatrixCycles/Markets/Corn/Cycle3.mc"), QStringLiteral("1,100,70,130\n2,160,130,190\n"));
  d.SaveButton[0]->click();
  EXPECT_EQ(Read("MatrixCycles/Markets/Corn/Cycle1.mc"), QStringLiteral("1,5\n"));

  // An existing file is replaced only after Yes.
  asked_.clear();
  answer_ = mrNo;
  SetCell(d, 0, 2, QStringLiteral("7"));
  d.SaveButton[2]->click();
  // No at the replace question ends the save, so the question about valid points does not follow.
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].startsWith(QStringLiteral("Cylcle 3 exists in market \"Corn\".\nDo you want")));
  EXPECT_EQ(Read("MatrixCycles/Markets/Corn/Cycle3.mc"), QStringLiteral("1,100,70,130\n2,160,130,190\n"));

  // A market name that leaves the markets folder writes nothing.
  asked_.clear();
  answer_ = mrYes;
  for (const char* name : {"../Templates", "..", "a/b"}) {
    d.NameEdit->setText(QLatin1String(name));
    d.SaveButton[0]->click();
  }
  // One message for each refused name shows that the check comes before any question about saving.
  EXPECT_EQ(asked_.size(), 3);
  EXPECT_EQ(Read("MatrixCycles/Templates/Cycle1.mc"), QStringLiteral("missing"));
  EXPECT_EQ(Read("MatrixCycles/a/b/Cycle1.mc"), QStringLiteral("missing"));
}

TEST_F(MatrixCycleFormsTest, ChoosingAMarketFillsTheColumnsItsFilesGive)
{
  // The file name is matched without regard to case. Point 2 is absent and point 25 does not fit
  // the grid, so both a gap and an overflow are covered.
  root_.WriteFile(QStringLiteral("MatrixCycles/Markets/Gold/cycle4.MC"), "1,40,-50,130\n3,90\n25,7\n");
  TLogCapture log;
  TEditMatrixCyclesForm d;
  // Choosing a market must clear old entries, including those in columns for which the market has
  // no file.
  SetCell(d, 5, 0, QStringLiteral("stale"));
  d.ChooseMarketButton->click();
  EXPECT_FALSE(d.SelectFolderPanel->isHidden());
  ASSERT_EQ(d.MarketFoldersListBox->count(), 2);
  d.MarketFoldersListBox->setCurrentRow(1);
  d.SelectButton->click();
  EXPECT_TRUE(d.SelectFolderPanel->isHidden());
  EXPECT_EQ(d.NameEdit->text(), QStringLiteral("Gold"));
  EXPECT_EQ(d.mcGrid->item(0, 3)->text(), QStringLiteral("40"));
  // The row is the point number less 1, so the absent point 2 leaves row 1 empty and does not pull
  // point 3 up.
  EXPECT_EQ(d.mcGrid->item(1, 3), nullptr);
  EXPECT_EQ(d.mcGrid->item(2, 3)->text(), QStringLiteral("90"));
  EXPECT_EQ(d.mcGrid->item(5, 0), nullptr);
  EXPECT_TRUE(log.Contains(QStringLiteral("point 25 left out")));
}

TEST_F(MatrixCycleFormsTest, DeleteRemovesOnlyAFolderInsideTheMarkets)
{
  root_.WriteFile(QStringLiteral("MatrixCycles/Markets/Gold/Cycle1.mc"), "1,5\n");
  root_.WriteFile(QStringLiteral("keep/Cycle1.mc"), "1,5\n");
  // The link lies in the markets folder but points outside it. Following it on deletion would
  // destroy the files in keep.
  ASSERT_TRUE(QFile::link(root_.FilePath(QStringLiteral("keep")),
                          root_.FilePath(QStringLiteral("MatrixCycles/Markets/Link"))));
  TEditMatrixCyclesForm d;
  d.ChooseMarket();
  ASSERT_EQ(d.MarketFoldersListBox->count(), 3);  // ES, Gold, Link
  d.MarketFoldersListBox->setCurrentRow(2);
  // The answer is still Yes here, so it is the form that must refuse and not the user.
  d.DeleteButton->click();
  EXPECT_EQ(Read("keep/Cycle1.mc"), QStringLiteral("1,5\n"));

  answer_ = mrNo;
  d.MarketFoldersListBox->setCurrentRow(1);
  d.DeleteButton->click();
  EXPECT_TRUE(QDir(root_.FilePath(QStringLiteral("MatrixCycles/Markets/Gold"))).exists());
  answer_ = mrYes;
  // Selected again so that the deletion does not depend on what the refused attempt left selected.
  d.MarketFoldersListBox->setCurrentRow(1);
  d.DeleteButton->click();
  EXPECT_FALSE(QDir(root_.FilePath(QStringLiteral("MatrixCycles/Markets/Gold"))).exists());
  // ES and Link remain, so the link was left alone as well as the folder it points to.
  EXPECT_EQ(d.MarketFoldersListBox->count(), 2);
}

}  // namespace
