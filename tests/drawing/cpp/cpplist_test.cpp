/*
 * Checks the list behind the custom price projections without its window: how rows become bins,
 * how they are sorted, and how a selected bin decides which rows go or stay. The fixture tests
 * then take the same list through its histogram, which paints the bins, and through the study
 * store, which saves and loads it under a number. That number is also what ties a saved workspace
 * element to its study.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <stdexcept>

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "drawing/cpp/cpplist.h"
#include "drawing/cpp/cppstore.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/price/pricefixture.h"

namespace {

// Without a text the raw price is shown as it is. The ratio and type cells carry a leading blank
// on purpose, since a later test checks that storing trims it.
TCppRow Row(const QString& raw, const QString& text = QString())
{
  TCppRow r;
  r.RawPrice = raw;
  r.Cells[0] = text.isEmpty() ? raw : text;
  r.Cells[2] = " Ret";
  r.Cells[1] = " 0.618";
  return r;
}

// Each price spans the bin width in percent to both sides, and spans that overlap merge. 100 gives
// 95 to 105 and 104 gives 98.8 to 109.2, so they join to 95 to 109.2 with a count of 2, while 130
// stays alone at 123.5 to 136.5. The rows are added out of order, so the bins can't depend on the
// order of entry.
TEST(CppList, BinsChainOverlappingIntervals)
{
  TCppList list;
  for (const char* p : {"130", "100", "104"})
    list.AddRow(Row(p));
  list.SetBinWidth(5);
  ASSERT_EQ(list.Bins().size(), 2u);
  EXPECT_DOUBLE_EQ(list.Bins()[0].Low, 95);
  EXPECT_NEAR(list.Bins()[0].High, 109.2, 1e-9);
  EXPECT_EQ(list.Bins()[0].Count, 2);
  EXPECT_DOUBLE_EQ(list.Bins()[1].Low, 123.5);
  EXPECT_DOUBLE_EQ(list.Bins()[1].High, 136.5);
  EXPECT_EQ(list.Bins()[1].Count, 1);
  EXPECT_TRUE(list.Modified());

  list.SetBinWidth(0);
  EXPECT_TRUE(list.Bins().empty()) << "width 0 builds nothing";

  // Spreads: the half-width of a negative price is positive.
  TCppList spreads;
  spreads.AddRow(Row("-10"));
  spreads.AddRow(Row("-10.2"));
  // -10 spans -10.5 to -9.5 and -10.2 spans -10.71 to -9.69. Taking the percentage of the signed
  // price would swap low and high, and the overlap would not be found.
  spreads.SetBinWidth(5);
  ASSERT_EQ(spreads.Bins().size(), 1u);
  EXPECT_LT(spreads.Bins()[0].Low, spreads.Bins()[0].High);
  EXPECT_EQ(spreads.Bins()[0].Count, 2);
}

TEST(CppList, SortsByTheRawPriceNotTheText)
{
  TCppList list;
  // Sorted as text, "99 1/4" would come after both prices that start with a 1, so these values
  // tell the two orders apart.
  list.AddRow(Row("101.5", "101 1/2"));
  list.AddRow(Row("99.25", "99 1/4"));
  list.AddRow(Row("100.75", "100 3/4"));
  list.SortByPrice();
  QStringList texts;
  for (const TCppRow& r : list.Rows())
    texts << r.Cells[0];
  EXPECT_EQ(texts, (QStringList{"99 1/4", "100 3/4", "101 1/2"}));
  list.SetDescending(true);
  list.SortByPrice();
  EXPECT_EQ(list.Rows().front().Cells[0], "101 1/2");
}

TEST(CppList, HighlightedRowsAreRemovedOrKept)
{
  TCppList list;
  for (const char* p : {"100", "104", "130", "131"})
    list.AddRow(Row(p));
  list.SortByPrice();
  list.SetBinWidth(5);
  // 102 falls between the two prices but inside their common bin of 95 to 109.2, so rows 0 and 1
  // are highlighted. The indexes count in the sorted order.
  ASSERT_TRUE(list.SelectBinAt(102));
  EXPECT_EQ(list.FirstHighlighted(), 0);
  EXPECT_EQ(list.LastHighlighted(), 1);
  list.KeepOnlyHighlightedRows();
  EXPECT_EQ(list.Rows().size(), 2u);
  // Only 100 and 104 are left. That the bin is found again shows that the bins still match the
  // remaining rows.
  ASSERT_TRUE(list.SelectBinAt(100));
  list.RemoveHighlightedRows();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_FALSE(list.HasSelectedBin());
}

class CppStudyTest : public PriceToolTest {};

TEST_F(CppStudyTest, HistogramPaintsBinsByCountAcrossTheStrip)
{
  TCppList list;
  for (const char* p : {"100", "104", "130"})
    list.AddRow(Row(p));
  list.SetBinWidth(5);
  // The histogram keeps a pointer to the list and reads the bins when it paints. The list must
  // therefore outlive it, and a change of width further down shows without a new histogram.
  std::unique_ptr<TPriceHistogram> h(TPriceHistogram::Create(view, nullptr, &list));
  QImage image(60, box_->height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    h->Paint(painter);
  }
  // Both heights lie inside their bins: 102 in 95 to 109.2, and 130 in the middle of 123.5 to
  // 136.5.
  const int yFirst = view->PriceToPixel(102.0f), ySecond = view->PriceToPixel(130.0f);
  EXPECT_EQ(image.pixelColor(2, yFirst), QColor(128, 0, 0)) << "the fullest bin, maroon, full width";
  // Bars grow from the right edge in proportion to the count. One row against the fullest bin's
  // two gives half of 60 pixels, so the bar covers roughly x 30 to 60: 45 is inside and 20 is
  // outside.
  EXPECT_EQ(image.pixelColor(45, ySecond), QColor(192, 192, 192)) << "the other, silver";
  EXPECT_EQ(image.pixelColor(20, ySecond), QColor(Qt::white)) << "half the width";

  list.SetBinWidth(0);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    h->Paint(painter);
  }
  EXPECT_EQ(image.pixelColor(2, yFirst), QColor(Qt::white));
}

TEST_F(CppStudyTest, SavingTwiceReplacesTheStudyUnderANewNumber)
{
  TCppList list;
  list.AddRow(Row("100"));
  list.AddRow(Row("104"));
  list.SetBinWidth(2.5);
  const int32_t first = SaveCppStudy(list, "Study", chartNo_);
  ASSERT_GT(first, 0);
  EXPECT_FALSE(list.Modified());
  list.AddRow(Row("130"));
  // The name matches without regard to case, as the name dialog asks.
  const int32_t second = SaveCppStudy(list, "STUDY", chartNo_);
  ASSERT_GT(second, first);
  // -1 is the answer for a number that has no stored histogram.
  EXPECT_EQ(HistogramReportType(first), -1) << "the earlier one is gone";
  EXPECT_EQ(HistogramReportType(second), kCppReportType);

  // A number is never given twice, even after its study was deleted.
  DeleteHistogram(second);
  const int32_t third = SaveCppStudy(list, "Study", chartNo_);
  EXPECT_GT(third, second);

  TCppList loaded;
  // Loading restores the rows, the name and the width, builds the bins again and leaves the list
  // unmodified.
  ASSERT_TRUE(LoadCppStudy(loaded, third));
  ASSERT_EQ(loaded.Rows().size(), 3u);
  EXPECT_EQ(loaded.Rows()[0].Cells[0], "100");
  EXPECT_EQ(loaded.Rows()[2].RawPrice, "130");
  EXPECT_EQ(loaded.Rows()[0].Cells[2], "Ret") << "stored trimmed";
  EXPECT_DOUBLE_EQ(loaded.BinWidth(), 2.5);
  EXPECT_EQ(loaded.Name(), "Study");
  EXPECT_FALSE(loaded.Modified());
  EXPECT_EQ(loaded.Bins().size(), 2u) << "100 and 104 overlap at 2.5 %";
}

TEST_F(CppStudyTest, AFailedSaveLeavesTheOldStudyWhole)
{
  TCppList list;
  list.AddRow(Row("100"));
  list.AddRow(Row("104"));
  const int32_t first = SaveCppStudy(list, "Study", chartNo_);
  ASSERT_GT(first, 0);
  list.AddRow(Row("130"));
  // The hook runs with the row index during a save. Throwing at row 1 of three stops the save
  // partway, which is the moment when a half-written study could replace the old one.
  SetCppSaveRowHook([](int row) {
    if (row == 1)
      throw std::runtime_error("disk full");
  });
  EXPECT_EQ(SaveCppStudy(list, "Study", chartNo_), -1);
  // The hook is shared by the whole program, so it must be taken out again or later saves would
  // fail as well.
  SetCppSaveRowHook(nullptr);
  EXPECT_TRUE(list.Modified());
  TCppList loaded;
  // The earlier number must still load with its two rows, without the third one added before the
  // failed save.
  ASSERT_TRUE(LoadCppStudy(loaded, first));
  EXPECT_EQ(loaded.Rows().size(), 2u);
  EXPECT_EQ(loaded.Name(), "Study");
}

TEST_F(CppStudyTest, WorkspaceElementReloadsTheStudy)
{
  TCppList list;
  list.AddRow(Row("100"));
  list.SetBinWidth(5);
  std::unique_ptr<TPriceHistogram> h(TPriceHistogram::Create(view, nullptr, &list));
  // A histogram without a stored study has no number to write and counts as invalid until it gets
  // one.
  EXPECT_FALSE(h->IsValid());
  h->SetHistogramNumber(SaveCppStudy(list, "Mine", chartNo_));
  pugi::xml_document doc;
  pugi::xml_node parent = doc.append_child("indicators");
  h->SaveToXML(parent);
  const pugi::xml_node e = parent.child("cpp");
  ASSERT_TRUE(e);
  TCppList reopened;
  // The element leads back to the stored study, and loading it fills the empty list handed in
  // here.
  std::unique_ptr<TPriceHistogram> back(TPriceHistogram::CreateFromXml(view, nullptr, &reopened, e));
  EXPECT_TRUE(back->IsValid());
  EXPECT_EQ(back->HistogramNumber(), h->HistogramNumber());
  EXPECT_EQ(reopened.Rows().size(), 1u);
  EXPECT_EQ(reopened.Name(), "Mine");
  EXPECT_EQ(reopened.Bins().size(), 1u);
}

}  // namespace
