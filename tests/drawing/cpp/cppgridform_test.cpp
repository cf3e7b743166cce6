/*
 * Drives the grid window for custom price projections through its public calls, with the message
 * box answers coming from the fixture. Rows go in through the form's list, setting a bin width
 * groups them into price bins, and selecting a bin marks the rows that the remove and keep
 * commands act on. Saving asks for a name through a replaceable callback, stores the study under a
 * number and lets the form load it back. The last tests print the table to PDF and refuse a blank
 * name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>

#include "chart/box/pricestudybox.h"
#include "core/store/recordstore.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/price/pricefixture.h"

namespace {

class CppGridFormTest : public PriceToolTest {
protected:
  // Takes the raw price apart from the shown text, so a test can show a price as a fraction and
  // still sort and bin it by its number.
  void Add(TCPPGridForm& form, const QString& raw, const QString& text)
  {
    form.List().AddProjection(text, " Ret", raw, " 0.618", "d", "p", "H", "d1", "p1", "L", "d2", "p2", "H");
  }
};

TEST_F(CppGridFormTest, HeaderSortsByPriceAndABinHighlightsItsRows)
{
  TCPPGridForm form(view, nullptr, "Test Chart", chartNo_);
  EXPECT_EQ(form.windowTitle(), "Custom Price Projection - Test Chart");
  Add(form, "101.5", "101 1/2");
  Add(form, "99.25", "99 1/4");
  Add(form, "130", "130");
  // At 5 percent to each side 99.25 covers about 94.29 to 104.21 and 101.5 about 96.43 to 106.58,
  // which overlap and form one bin. 130 starts at 123.5 and gets its own, hence two histogram
  // rows.
  form.SetBinWidth(5);
  EXPECT_TRUE(form.Grid()->isColumnHidden(12));
  form.Grid()->horizontalHeader()->sectionClicked(0);
  form.Grid()->horizontalHeader()->sectionClicked(0);  // back to ascending
  EXPECT_EQ(form.Grid()->item(0, 0)->text(), "99 1/4");
  EXPECT_EQ(form.Grid()->item(2, 12)->text(), "130");
  EXPECT_EQ(form.HistogramGrid()->rowCount(), 2);
  EXPECT_FALSE(form.RemoveButton()->isEnabled());

  // 100 is no row's price, but it lies inside the first bin, so both of that bin's rows turn
  // yellow and the remove button comes alive.
  form.ShowBinAt(100);
  EXPECT_TRUE(form.RemoveButton()->isEnabled());
  EXPECT_EQ(form.Grid()->item(0, 0)->background().color(), QColor(Qt::yellow));
  EXPECT_NE(form.Grid()->item(2, 0)->background().color(), QColor(Qt::yellow));
  answer = mrNo;
  form.RemoveHighlightedRows();
  EXPECT_EQ(form.Grid()->rowCount(), 3);
  answer = mrYes;
  form.RemoveHighlightedRows();
  EXPECT_EQ(form.Grid()->rowCount(), 1);
  EXPECT_EQ(shown.last(), "Are you sure you want to\n\rdelete the selected row(s)?");
  // The highlighted rows are gone and only 130 is left, outside any selected bin, so the command
  // just reports and deletes nothing.
  form.KeepOnlyHighlightedRows();
  EXPECT_EQ(shown.last(), "Nothing to delete");
}

TEST_F(CppGridFormTest, SaveAsNamesTheStudyAndTheStripShowsIt)
{
  // Declared before the form so that it outlives it: the form takes its histogram out of the strip
  // when it is destroyed.
  TQvPriceStudyBox strip;
  auto form = std::make_unique<TCPPGridForm>(view, &strip, "Test Chart", chartNo_);
  Add(*form, "100", "100");
  form->SetBinWidth(5);
  ASSERT_NE(form->Histogram(), nullptr) << "bins bring the histogram into the strip";
  // Returning false stands for a cancelled name dialog, and then SaveAs must fail too.
  form->AskName = [](QString&) { return false; };
  EXPECT_FALSE(form->SaveAs());
  form->AskName = [](QString& n) {
    n = "Mine";
    return true;
  };
  ASSERT_TRUE(form->SaveAs());
  EXPECT_EQ(form->windowTitle(), "Custom Price Projection - Test Chart - Mine");
  const int32_t number = form->Histogram()->HistogramNumber();
  EXPECT_EQ(HistogramReportType(number), kCppReportType);
  form->Clear();
  form->LoadHistogram(number);
  EXPECT_EQ(form->Grid()->rowCount(), 1);
  form.reset();
  EXPECT_EQ(strip.Analysis(), nullptr) << "the histogram goes with its list";
}

}  // namespace

namespace {

// "Print Table..." to PDF: the rows run over pages, and the border switch
// frames every cell.
TEST_F(CppGridFormTest, PrintTableWritesEveryRowToPages)
{
  TCPPGridForm form(view, nullptr, "Test Chart", chartNo_);
  EXPECT_EQ(form.PrintButton()->text(), "Print Table...");
  EXPECT_EQ(form.PrintBorders()->text(), "Print with col/row borders");
  auto print = [&](int rows, bool borders) {
    form.Clear();
    for (int i = 0; i < rows; ++i)
      Add(form, QString::number(100 + i), QString::number(100 + i));
    form.PrintBorders()->setChecked(borders);
    const QString path = root_.FilePath(QStringLiteral("cpp%1%2.pdf").arg(rows).arg(borders));
    {
      // The inner scope ends the writer before the file is read back, so the bytes are complete.
      QPdfWriter pdf(path);
      form.PrintTableTo(pdf);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  const QByteArray one = print(3, false);
  ASSERT_TRUE(one.startsWith("%PDF"));
  auto pages = [](const QByteArray& pdf) {
    // The character after "Page" must not be an "s", otherwise the page tree node "/Pages" would
    // be counted as a page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return QString::fromLatin1(pdf).count(page);
  };
  EXPECT_EQ(pages(one), 1);
  EXPECT_GT(pages(print(400, false)), 1) << "a long list runs over pages";
  EXPECT_GT(print(3, true).size(), one.size()) << "the borders add the cell frames";
}

TEST_F(CppGridFormTest, AStudyWithoutANameIsNotStored)
{
  TCPPGridForm form(view, nullptr, "Test Chart", chartNo_);
  Add(form, "100", "100");
  // The dialog is accepted here, but a name of blanks counts as none, so the list must stay
  // modified.
  form.AskName = [](QString& n) {
    n = "  ";
    return true;
  };
  EXPECT_FALSE(form.SaveAs());
  EXPECT_TRUE(form.List().Modified());
}

}  // namespace
