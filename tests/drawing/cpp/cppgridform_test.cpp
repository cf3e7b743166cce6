#include <gtest/gtest.h>

#include <QHeaderView>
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
  form.SetBinWidth(5);
  EXPECT_TRUE(form.Grid()->isColumnHidden(12));
  form.Grid()->horizontalHeader()->sectionClicked(0);
  form.Grid()->horizontalHeader()->sectionClicked(0);  // back to ascending
  EXPECT_EQ(form.Grid()->item(0, 0)->text(), "99 1/4");
  EXPECT_EQ(form.Grid()->item(2, 12)->text(), "130");
  EXPECT_EQ(form.HistogramGrid()->rowCount(), 2);
  EXPECT_FALSE(form.RemoveButton()->isEnabled());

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
  form.KeepOnlyHighlightedRows();
  EXPECT_EQ(shown.last(), "Nothing to delete");
}

TEST_F(CppGridFormTest, SaveAsNamesTheStudyAndTheStripShowsIt)
{
  TQvPriceStudyBox strip;
  auto form = std::make_unique<TCPPGridForm>(view, &strip, "Test Chart", chartNo_);
  Add(*form, "100", "100");
  form->SetBinWidth(5);
  ASSERT_NE(form->Histogram(), nullptr) << "bins bring the histogram into the strip";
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

TEST_F(CppGridFormTest, AStudyWithoutANameIsNotStored)
{
  TCPPGridForm form(view, nullptr, "Test Chart", chartNo_);
  Add(form, "100", "100");
  form.AskName = [](QString& n) {
    n = "  ";
    return true;
  };
  EXPECT_FALSE(form.SaveAs());
  EXPECT_TRUE(form.List().Modified());
}

}  // namespace
