/*
 * Drives the chart-opening dialog against a store filled in a temporary root and checks what it
 * lists, when OK is enabled and what it reports after accept(). SetUp writes three portfolios and
 * four charts, keeping each chart's key, and the tests then select by portfolio number and chart
 * key. Choices travel between dialogs through the [Open] section of the INI file, so a test that
 * depends on them writes it before constructing the form. Widgets without an accessor are found by
 * object name or by their visible text, which makes those captions part of what is tested.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "window/openchartform.h"
#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "support/testsupport.h"

namespace {

// Portfolio 1 holds two daily charts and one intraday chart, portfolio 2 one weekly chart, and
// portfolio 3 none. Several tests rely on this spread of types and on the insertion order
// differing from the name order.
class OpenChartFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    AddPortfolio(1, QStringLiteral("Grains"));
    AddPortfolio(2, QStringLiteral("Metals"));
    AddPortfolio(3, QStringLiteral("Empty"));
    corn_ = AddChart(QStringLiteral("Corn"), 1, QChar('D'));
    wheat_ = AddChart(QStringLiteral("wheat"), 1, QChar('D'));
    oats_ = AddChart(QStringLiteral("Oats 5 min"), 1, QChar('I'));
    gold_ = AddChart(QStringLiteral("Gold"), 2, QChar('W'));
  }

  void AddPortfolio(int32_t no, const QString& name)
  {
    // Rows go in through a session and dataset of their own on the "db" directory. OpenStoreTable
    // runs before the dataset opens the table, and Post ends the append started above the field
    // values.
    TDbSession s(root_.FilePath(QStringLiteral("db")));
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet d(s, kPortfoliosTable);
    d.Open();
    d.Append();
    d.SetFieldValue(QStringLiteral("PortfolioNo"), no);
    d.SetFieldValue(QStringLiteral("Name"), name);
    d.Post();
  }

  int32_t AddChart(const QString& name, int32_t portfolio, QChar type)
  {
    TChartRec r;
    r.SetName(name);
    r.Type = type;
    r.PortfolioNo = portfolio;
    r.Vendor = QStringLiteral("QVI");
    r.Dir = root_.Path();
    r.File = name + QStringLiteral(".csv");
    r.Insert();
    // The key is read after Insert, and tests compare it with SelectedChartNo().
    return r.Key();
  }

  QStringList ChartNames(TfrmOpenChart& form)
  {
    auto* grid = form.findChild<QTableView*>(QStringLiteral("chartGrid"));
    QStringList names;
    // Reads column 0 row by row from the grid's model, so the result is in displayed order and a
    // wrong sort shows up as a wrong list.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      names << grid->model()->index(r, 0).data().toString();
    return names;
  }

  TTempRoot root_;
  int32_t corn_ = 0, wheat_ = 0, oats_ = 0, gold_ = 0;
};

TEST_F(OpenChartFormTest, ListsTheChartsOfThePortfolioByName)
{
  TfrmOpenChart form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Load a Data File"));
  // Portfolios by name: Empty, Grains, Metals; the first is current.
  EXPECT_EQ(form.ChartRowCount(), 0);
  // Portfolio 3 comes first by name and has no charts, so OK starts out disabled.
  EXPECT_FALSE(form.OkEnabled());

  ASSERT_TRUE(form.SelectPortfolio(1));
  // The charts were inserted as Corn, wheat, Oats 5 min, so this order can't come from insertion.
  EXPECT_EQ(ChartNames(form), QStringList({"Corn", "Oats 5 min", "wheat"}));
  EXPECT_TRUE(form.OkEnabled());
  ASSERT_TRUE(form.SelectPortfolio(2));
  EXPECT_EQ(ChartNames(form), QStringList({"Gold"}));
  // Corn exists in the store but belongs to portfolio 1. A chart can be selected only while its
  // own portfolio is listed.
  EXPECT_FALSE(form.SelectChart(corn_));

  ASSERT_TRUE(form.SelectPortfolio(1));
  ASSERT_TRUE(form.SelectChart(wheat_));
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelectedChartNo(), wheat_);
  EXPECT_EQ(form.SelectedName(), QStringLiteral("wheat"));
  EXPECT_EQ(form.SelectedVendor(), QStringLiteral("QVI"));
  EXPECT_EQ(form.SelectedPeriod(), QChar('D'));
  // Accepting stores the portfolio and chart numbers as the defaults for the next opening.
  EXPECT_EQ(ReadIniString(QvIniName(), QStringLiteral("Open"),
                          QStringLiteral("DefaultPortfolioNumber"), QString()),
            QStringLiteral("1"));
  EXPECT_EQ(ReadIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultChartNumber"),
                          QString()),
            QString::number(wheat_));
}

TEST_F(OpenChartFormTest, EmptyPortfolioShowsTheLabelAndDisablesOk)
{
  TfrmOpenChart form;
  form.show();
  ASSERT_TRUE(form.SelectPortfolio(3));
  QLabel* none = nullptr;
  // The label has no object name to search by, so it is matched by its exact text.
  for (QLabel* l : form.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("There are no charts in this portfolio"))
      none = l;
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->isVisible());
  EXPECT_FALSE(form.OkEnabled());
  form.accept();  // OK is disabled: nothing happens
  EXPECT_TRUE(form.isVisible());
  // Moving to a portfolio with a chart must undo both effects, hiding the label and enabling OK
  // again.
  ASSERT_TRUE(form.SelectPortfolio(2));
  EXPECT_FALSE(none->isVisible());
  EXPECT_TRUE(form.OkEnabled());
}

TEST_F(OpenChartFormTest, DefaultsReopenTheLastChoiceAndAMissingChartLeavesTheFirstRow)
{
  // Both defaults must be in the INI file before the form exists. No portfolio or chart is
  // selected by hand below, so the result can come only from these values.
  WriteIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultPortfolioNumber"),
                 QStringLiteral("1"));
  WriteIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultChartNumber"),
                 QString::number(oats_));
  {
    // The inner scope destroys this form before the stored chart number changes, and the second
    // form starts from the new value.
    TfrmOpenChart form;
    form.show();
    form.accept();
    EXPECT_EQ(form.SelectedChartNo(), oats_);
  }
  // No chart in the fixture is expected to have number 999. The portfolio default is still 1, so
  // its first row by name, Corn, is the one accepted.
  WriteIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultChartNumber"),
                 QStringLiteral("999"));
  TfrmOpenChart form;
  form.show();
  form.accept();
  EXPECT_EQ(form.SelectedChartNo(), corn_);
}

TEST_F(OpenChartFormTest, ConversionsOnlyForDailyChartsAndNeverWithASpread)
{
  TfrmOpenChart form;
  form.show();
  ASSERT_TRUE(form.SelectPortfolio(1));
  // Returns the first radio button with the given caption. The cast on the last return is needed
  // because a lambda's return statements must all deduce the same type, and a bare nullptr would
  // not.
  auto radio = [&](const char* text) {
    for (QRadioButton* b : form.findChildren<QRadioButton*>())
      if (b->text() == QLatin1String(text))
        return b;
    return static_cast<QRadioButton*>(nullptr);
  };
  QRadioButton* weekly = radio("Daily to weekly");
  QRadioButton* none = radio("None");
  ASSERT_TRUE(weekly && none);
  ASSERT_TRUE(form.SelectChart(oats_));
  // The enabled state is read from the container of the conversion buttons, which is switched as a
  // whole. Oats is intraday, so conversions are off; Corn is daily and turns them on.
  EXPECT_FALSE(weekly->parentWidget()->isEnabled());
  ASSERT_TRUE(form.SelectChart(corn_));
  EXPECT_TRUE(weekly->parentWidget()->isEnabled());
  // A conversion is chosen on purpose, so that the later check of "None" proves the spread box
  // resets it.
  weekly->setChecked(true);

  QCheckBox* spread = nullptr;
  for (QCheckBox* c : form.findChildren<QCheckBox*>())
    if (c->text() == QStringLiteral("Spreads, Ratios, and Products"))
      spread = c;
  ASSERT_NE(spread, nullptr);
  spread->setChecked(true);
  EXPECT_TRUE(none->isChecked());
  EXPECT_FALSE(weekly->parentWidget()->isEnabled());
  EXPECT_FALSE(form.OkEnabled());
  // Takes the chart selected at this moment, Corn, as the first file. One file is not enough for
  // OK; wheat has to be selected and taken as the second.
  form.TakeSpreadFile(1);
  EXPECT_FALSE(form.OkEnabled());
  ASSERT_TRUE(form.SelectChart(wheat_));
  form.TakeSpreadFile(2);
  EXPECT_TRUE(form.OkEnabled());
  radio("Product")->setChecked(true);
  // A decimal comma is accepted, so "2,5" gives 2.5. The unreadable "x" in the third factor gives
  // 1.0, the same value the untouched first factor has.
  form.findChild<QLineEdit*>(QStringLiteral("factor2"))->setText(QStringLiteral("2,5"));
  form.findChild<QLineEdit*>(QStringLiteral("factor3"))->setText(QStringLiteral("x"));
  form.accept();
  EXPECT_TRUE(form.MakeSpread());
  EXPECT_EQ(form.SpreadOperator(), QChar('*'));
  EXPECT_EQ(form.SpreadFile1().ChartNo, corn_);
  EXPECT_EQ(form.SpreadFile2().Name, QStringLiteral("wheat"));
  EXPECT_DOUBLE_EQ(form.Factor1(), 1.0);
  EXPECT_DOUBLE_EQ(form.Factor2(), 2.5);
  EXPECT_DOUBLE_EQ(form.Factor3(), 1.0);
}

TEST_F(OpenChartFormTest, IncrementalSearchMovesToTheFirstMatchingName)
{
  TfrmOpenChart form;
  form.show();
  ASSERT_TRUE(form.SelectPortfolio(1));
  auto* search = form.findChild<QLineEdit*>(QStringLiteral("searchEdit"));
  // The typed capitals must find the lower-case "wheat", so the search ignores case. Wheat is the
  // last row by name, so the selection has to move to reach it.
  QTest::keyClicks(search, QStringLiteral("WH"));
  form.accept();
  EXPECT_EQ(form.SelectedChartNo(), wheat_);
}

TEST_F(OpenChartFormTest, TemplateBoxNeedsATemplateFile)
{
  {
    // This form is built while no template has been written, which must leave the box disabled.
    TfrmOpenChart form;
    form.show();
    QCheckBox* use = nullptr;
    for (QCheckBox* c : form.findChildren<QCheckBox*>())
      if (c->text() == QStringLiteral("Use an indicator template"))
        use = c;
    ASSERT_NE(use, nullptr);
    EXPECT_FALSE(use->isEnabled());
  }
  // The file is written before the second form is constructed, so that the form can find it. Only
  // the end of the path is compared because the temporary root differs from run to run.
  root_.WriteFile(QStringLiteral("templates/Trend.tpl"), "<template/>");
  TfrmOpenChart form;
  form.show();
  EXPECT_TRUE(form.TemplateFile().endsWith(QStringLiteral("templates/Trend.tpl")));
}

}  // namespace
