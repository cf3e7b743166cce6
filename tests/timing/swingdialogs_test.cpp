/*
 * Drives the swing dialogs the way a user would, against a temporary store and a chart of turning
 * bars: fill the store, set up and show a form, act on it, then check the form, the recorded
 * messages and the stored rows. TAnswers replies to the message boxes, so accept and delete run to
 * their end without a person. Its lifetime decides which boxes it catches, so most steps that
 * expect a certain answer have a scope of their own. Names are chosen so that alphabetical order
 * differs from the order of saving.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/data/chart.h"
#include "core/store/swingsrec.h"
#include "shell/swings/swingcontrols.h"
#include "timing/dialogs/deleteswingsform.h"
#include "timing/dialogs/newnameform.h"
#include "timing/dialogs/newswingsform.h"
#include "timing/dialogs/openswingsform.h"
#include "timing/swingboxfixture.h"

namespace {

// Renders the widget to a PNG in the directory named by the TESS_SHOTS variable. Without that
// variable it does nothing, so ordinary runs write no images.
void Shot(QWidget& w, const char* name)
{
  if (!qEnvironmentVariableIsSet("TESS_SHOTS"))
    return;
  QImage image(w.size(), QImage::Format_ARGB32);
  w.render(&image);
  image.save(qEnvironmentVariable("TESS_SHOTS") + "/" + name + ".png");
}

class SwingDialogsTest : public TSwingBoxTest {
protected:
  // A stored swing file of the open chart.
  int32_t Store(const QString& name, float pct = 10)
  {
    // Each call rebuilds the primary series from the percentage and saves that, so an earlier
    // call's pivots are not carried into the next file. The tests take a positive result as the
    // key of the stored file.
    Build(true, pct);
    return Manual().SavePrimaryAs(name, false);
  }
  // Writes the row straight to the store, so a test can also give it a chart number or report type
  // that does not match the open chart.
  void AddHistogram(const QString& name, int32_t chartNo, int32_t reportType)
  {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramsTable);
    TDataSet ds(s, kHistogramsTable);
    ds.Open();
    ds.Append();
    ds.SetFieldValue("HistogramNumber", s.NextKey(kHistogramsTable, "HistogramNumber"));
    ds.SetFieldValue("Name", name);
    ds.SetFieldValue("ChartNo", chartNo);
    ds.SetFieldValue("ReportType", reportType);
    ds.Post();
  }
};

TEST_F(SwingDialogsTest, NewNameAsksBeforeReplacingAndChecksTheName)
{
  OpenTurns();
  ASSERT_GT(Store(QStringLiteral("Major Trend")), 0);
  TfrmNewName form;
  form.SetupSwings(chartNo_);
  form.show();
  // A widget reports focus only while its window is the active one, and the hasFocus check further
  // down relies on that.
  QApplication::setActiveWindow(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Swing File Name"));
  EXPECT_EQ(form.ExistingNames(), QStringList{QStringLiteral("Major Trend")});

  {
    TAnswers ok(mrOk);
    form.accept();
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_EQ(ok.texts[0], QStringLiteral("The Name field is empty."));
    EXPECT_TRUE(form.isVisible());
  }
  // Differs from the stored "Major Trend" in case only, so the question shows that names are
  // matched without regard to case. The message quotes the name as typed, not as stored.
  form.NameEdit()->setText(QStringLiteral("major TREND"));
  {
    TAnswers no(mrNo);
    form.accept();
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_TRUE(no.texts[0].startsWith(QStringLiteral("A Swing File with the name \"major TREND\" already exists.\n\r")));
    EXPECT_TRUE(no.texts[0].endsWith(QStringLiteral("and replace it with the new one?")));
    EXPECT_TRUE(form.isVisible());
    // Zero is the result of a dialog that has not been accepted. Together with the visible window
    // it shows that answering No leaves the form open for another name.
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.NameEdit()->hasFocus());
  }
  {
    TAnswers yes(mrYes);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }

  // At most 24 characters are typed.
  TfrmNewName typed;
  typed.show();
  typed.NameEdit()->clear();
  // 26 letters go in and the last two, y and z, are dropped.
  QTest::keyClicks(typed.NameEdit(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(typed.NameEdit()->text(), QStringLiteral("abcdefghijklmnopqrstuvwx"));
  Shot(form, "newname");
}

TEST_F(SwingDialogsTest, HistogramModesListOnlyThatChartAndReportType)
{
  OpenTurns();
  // Only the first row matches both the chart and report type 1. The next two each differ in one
  // of them, so a filter that ignored either would list an extra name.
  AddHistogram(QStringLiteral("Mine"), chartNo_, 1);
  AddHistogram(QStringLiteral("Other type"), chartNo_, 2);
  AddHistogram(QStringLiteral("Other chart"), chartNo_ + 1, 1);
  TfrmNewName form;
  form.SetupHistogram(chartNo_, 1);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Histogram Name"));
  EXPECT_EQ(form.ExistingNames(), QStringList{QStringLiteral("Mine")});

  TfrmNewName cpp;
  cpp.SetupCppHistogram(chartNo_, 2, QStringLiteral("Given"));
  cpp.show();
  EXPECT_EQ(cpp.windowTitle(), QStringLiteral("New CPP Histogram Name"));
  EXPECT_EQ(cpp.NameEdit()->text(), QStringLiteral("Given"));
  EXPECT_EQ(cpp.ExistingNames(), QStringList{QStringLiteral("Other type")});
  cpp.NameEdit()->setText(QStringLiteral("OTHER type"));
  TAnswers no(mrNo);
  cpp.accept();
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_TRUE(no.texts[0].startsWith(QStringLiteral("A Histogram with the name \"OTHER type\"")));
  EXPECT_TRUE(no.texts[0].endsWith(QStringLiteral("new one?\n\r")));
}

TEST_F(SwingDialogsTest, PortfolioModeListsEveryPortfolio)
{
  // Stored as Stocks, then Futures, while the form is expected to list Futures first: by name, not
  // by number.
  for (int32_t n : {1, 2}) {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet ds(s, kPortfoliosTable);
    ds.Open();
    ds.Append();
    ds.SetFieldValue("PortfolioNo", n);
    ds.SetFieldValue("Name", n == 1 ? QStringLiteral("Stocks") : QStringLiteral("Futures"));
    ds.Post();
  }
  TfrmNewName form;
  form.SetupPortfolio();
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("New Portfolio Name"));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(form.ExistingNames(), (QStringList{QStringLiteral("Futures"), QStringLiteral("Stocks")}));
  form.NameEdit()->setText(QStringLiteral("stocks"));
  TAnswers no(mrNo);
  form.accept();
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_TRUE(no.texts[0].contains(QStringLiteral("and all of its charts, swing files, etc. \n\r")));
  EXPECT_TRUE(form.isVisible());
}

TEST_F(SwingDialogsTest, OpenSwingsWithAnEmptyListStaysOpen)
{
  OpenTurns();
  TfrmOpenSwings form;
  form.SetupPrimary(chartNo_);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Load Primary Swing File"));
  EXPECT_EQ(form.RowCount(), 0);
  TAnswers ok;
  form.accept();
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_EQ(ok.texts[0], QStringLiteral("The Swings list is empty."));
  EXPECT_TRUE(form.isVisible());

  // Saved in the reverse of name order, so row 0 must be the second key and row 1 the first.
  const int32_t a = Store(QStringLiteral("b file"));
  const int32_t b = Store(QStringLiteral("a file"), 20);
  TfrmOpenSwings two;
  two.SetupReference(chartNo_);
  two.show();
  EXPECT_EQ(two.RowCount(), 2);
  EXPECT_EQ(two.SelectedSwingsNo(), b);  // ordered by name
  two.Grid()->selectRow(1);
  EXPECT_EQ(two.SelectedSwingsNo(), a);
  two.accept();
  EXPECT_EQ(two.result(), QDialog::Accepted);
  Shot(two, "openswings");
}

TEST_F(SwingDialogsTest, DeleteRemovesOneFilesPivotsAndRowOnly)
{
  OpenTurns();
  {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kChartsTable);
    // Has no WHERE clause, so every chart row moves to portfolio 1, the portfolio added just
    // below.
    s.Exec("UPDATE " + s.QualifiedName(kChartsTable) + " SET PortfolioNo = 1");
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet p(s, kPortfoliosTable);
    p.Open();
    p.Append();
    p.SetFieldValue("PortfolioNo", 1);
    p.SetFieldValue("Name", QStringLiteral("Futures"));
    p.Post();
  }
  const int32_t keep = Store(QStringLiteral("keep"));
  const int32_t gone = Store(QStringLiteral("another"), 20);
  const int keptPivots = RowCount(kPivotsTable, "SwingsNo", keep);
  // Without pivots to begin with, the later checks for kept and removed pivots would pass without
  // proving anything.
  ASSERT_GT(keptPivots, 0);
  ASSERT_GT(RowCount(kPivotsTable, "SwingsNo", gone), 0);

  TDeleteSwingsForm form;
  form.SetupDelete();
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Delete Swing Files"));
  ASSERT_EQ(form.SwingCount(), 2);
  QTest::keyClicks(form.SwingGrid(), QStringLiteral("ke"));  // searches the names
  // Typing "ke" moves to "keep", which is row 1 because "another" sorts before it.
  EXPECT_EQ(form.SwingGrid()->currentIndex().row(), 1);
  form.SelectSwing(0);  // "another", first by name
  {
    TAnswers no(mrNo);
    form.DeleteSelected();
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_EQ(no.texts[0], QStringLiteral("Are you sure you want to delete another?"));
  }
  EXPECT_EQ(form.SwingCount(), 2);
  {
    TAnswers yes(mrYes);
    form.DeleteSelected();
  }
  EXPECT_EQ(form.SwingCount(), 1);
  EXPECT_EQ(RowCount(kPivotsTable, "SwingsNo", gone), 0);
  EXPECT_EQ(RowCount(kSwingsTable, "SwingsNo", gone), 0);
  EXPECT_EQ(RowCount(kPivotsTable, "SwingsNo", keep), keptPivots);
  EXPECT_EQ(RowCount(kSwingsTable), 1);
  Shot(form, "deleteswings");
  {
    TAnswers yes(mrYes);
    // No row is selected again after the first deletion, so the form itself must have moved its
    // selection to the remaining file.
    form.DeleteSelected();
  }
  EXPECT_EQ(form.SwingCount(), 0);
  EXPECT_FALSE(form.DeleteButton()->isEnabled());
}

TEST_F(SwingDialogsTest, DeleteIsRefusedWhileAChartIsOpen)
{
  TAnswers ok;
  TSwingControls::DeleteSwingFile(true, nullptr);
  // A single text means the call ended with the refusal and went on to no further question.
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_EQ(ok.texts[0], QStringLiteral("Cannot delete swings while any chart is open."));
}

TEST_F(SwingDialogsTest, ManualSwingsRestoresTheValuesOfEachSeries)
{
  OpenTurns();
  box_->UseManualSwings();
  TNewSwingsForm form(box_.get());
  form.show();
  ASSERT_TRUE(form.PrimaryButton()->isChecked());
  EXPECT_TRUE(Manual().HasPrimary());  // built on showing
  form.MinBarsEdit()->setValue(3);
  form.PercentEdit()->setValue(12.5);
  // Read from the manager straight after the edits: changing a field rebuilds the series with no
  // button pressed.
  EXPECT_EQ(Manual().PrimaryMinBars(), 3);
  // The form takes a percentage and the manager holds a fraction, so 12.5 becomes 0.125.
  EXPECT_NEAR(Manual().PrimarySwingFraction(), 0.125, 1e-6);

  form.ReferenceButton()->setChecked(true);
  EXPECT_TRUE(form.ReferenceButton()->font().bold());
  EXPECT_FALSE(form.PrimaryButton()->font().bold());
  // The reference starts from its own minimum of 1, not from the 3 just entered for the primary.
  EXPECT_EQ(form.MinBarsEdit()->value(), 1);
  form.MinBarsEdit()->setValue(4);
  form.PercentEdit()->setValue(20);
  form.UseClosesBox()->setChecked(true);
  EXPECT_TRUE(Manual().HasReference());
  EXPECT_TRUE(Manual().ReferenceUseCloses());

  form.PrimaryButton()->setChecked(true);
  // Each series gets back its own three values: 3, 12.5 and unchecked here, then 4, 20 and checked
  // for the reference.
  EXPECT_EQ(form.MinBarsEdit()->value(), 3);
  EXPECT_DOUBLE_EQ(form.PercentEdit()->value(), 12.5);
  EXPECT_FALSE(form.UseClosesBox()->isChecked());
  form.ReferenceButton()->setChecked(true);
  EXPECT_EQ(form.MinBarsEdit()->value(), 4);
  EXPECT_DOUBLE_EQ(form.PercentEdit()->value(), 20);
  EXPECT_TRUE(form.UseClosesBox()->isChecked());
  EXPECT_TRUE(form.SaveButton()->isEnabled());
  Shot(form, "manualswings");

  // Saving takes the shown values as the update parameters.
  TSwingsManager::SetSwingNameAsker([](int32_t) { return QStringLiteral("Ref file"); });
  const int32_t key = form.Save();
  // The asker is shared by all managers, so it is reset before the assertion, which would leave
  // the test early on failure and keep it installed.
  TSwingsManager::SetSwingNameAsker(nullptr);
  ASSERT_GT(key, 0);
  const auto rec = TSwingsRec::CreateByKey(key);
  // The reference was the selected series when saving, so the record holds its 4, 20 and closes,
  // not the primary's values.
  EXPECT_EQ(rec->UpdateMinBars, 4);
  EXPECT_FLOAT_EQ(rec->UpdatePct, 20);
  EXPECT_TRUE(rec->UseCloses);
}

}  // namespace
