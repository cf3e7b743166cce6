#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

#include "core/log/beep.h"
#include "core/widgets/qvgrid.h"
#include "support/printrecorder.h"
#include "timing/stats/swingtableform.h"
#include "timing/swingboxfixture.h"

namespace {

// Turns() three times: lows 99.5, 104.5, 94.5 and highs 130.5, 125.5, 120.5
// in every round, with one bar from 120 back to 100 between rounds.
class SwingTableTest : public TSwingBoxTest {
protected:
  void SetUp() override
  {
    OpenTurns();
    Build(true, 10);
  }
  TfrmSwingTable* Form()
  {
    form_ = std::make_unique<TfrmSwingTable>(box_->SwingsManager(), box_->Chart());
    return form_.get();
  }
  std::unique_ptr<TfrmSwingTable> form_;
};

QStringList Column(const TQvGrid& g, int c)
{
  QStringList out;
  for (int r = 0; r < g.rowCount(); ++r)
    out << g.Cell(r, c).trimmed();
  return out;
}

}  // namespace

TEST_F(SwingTableTest, TableRowsAndNumericSorts)
{
  TfrmSwingTable* f = Form();
  const TQvGrid& g = *f->Grid();
  ASSERT_GT(g.rowCount(), 10);
  EXPECT_EQ(g.horizontalHeaderItem(2)->text(), "Pivot Date ");
  EXPECT_TRUE(g.isColumnHidden(11) && g.isColumnHidden(12));
  EXPECT_EQ(g.Cell(0, 4), " High");  // the high of bar 4 after the first low
  EXPECT_EQ(g.Cell(0, 1), " " + FormatDateTime("ddd", box_->Chart()->Bar(4).Date));

  // "PRange " sorts by the number: -30 before -21 before 5 (text order differs).
  f->HeaderClicked(5);
  EXPECT_EQ(f->SortColumn(), 5);
  std::vector<double> changes;
  for (const QString& t : Column(g, 11))
    changes.push_back(t.toDouble());
  EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end()));
  EXPECT_LT(changes.front(), -20);
  f->HeaderClicked(12);  // the hidden percent column shows as 6
  EXPECT_EQ(f->SortColumn(), 6);
  f->HeaderClicked(3);  // price does not sort
  EXPECT_EQ(f->SortColumn(), 6);
  f->HeaderClicked(2);
  QStringList idx = Column(g, 0);
  for (int i = 1; i < idx.size(); ++i)
    EXPECT_LT(idx[i - 1].toInt(), idx[i].toInt());
}

TEST(SwingBins, BinningEdges)
{
  // Equal lowest and highest: every value in bin 1.
  std::vector<TSwingBin> b = SwingBins({5, 5, 5}, 8);
  EXPECT_EQ(b[0].Count, 3);
  // The last value lands in the last bin, not past it.
  b = SwingBins({0, 1, 2, 10}, 10);
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b[0].Count, 1);
  EXPECT_EQ(b[1].Count, 1);
  EXPECT_EQ(b[9].Count, 1);
  EXPECT_EQ(b[2].Count, 1);
  EXPECT_EQ(b[3].Count, 0);
  EXPECT_EQ(b[9].Min, 10);
  EXPECT_EQ(SwingBins({1, 2}, 900).size(), 500u);
}

TEST_F(SwingTableTest, HistogramLabelsAndBinHint)
{
  TfrmSwingTable* f = Form();
  // Without a reference series the graph page is refused.
  EXPECT_FALSE(f->Pages()->isTabEnabled(1));
  Build(false, 20);
  f = Form();
  ASSERT_TRUE(f->Pages()->isTabEnabled(1));
  f->HeaderClicked(6);
  f->SetBins(10);
  f->Pages()->setCurrentIndex(1);
  const QStringList labels = f->GraphLabels();
  ASSERT_EQ(labels.size(), 10);
  for (int i = 0; i < 10; ++i)
    if (i != 0 && i != 4 && i != 9)
      EXPECT_TRUE(labels[i].isEmpty()) << i;
  // Advances: 31.2 %, 20.1 % and 27.5 % each round; lowest in bin 1, highest in 10.
  EXPECT_EQ(labels[0], QString::asprintf("%5.1f-%5.1f%%", 100.0 * 21 / 104.5, 100.0 * 21 / 104.5));
  EXPECT_TRUE(labels[9].endsWith(QString::asprintf("%5.1f%%", 100.0 * 31 / 99.5))) << labels[9].toStdString();
  EXPECT_EQ(f->GraphTitle(), "Number of Swings");
  const QString hint = f->BinText(1);
  EXPECT_TRUE(hint.startsWith("Bin 1 has 3 \"% Price Change\" values")) << hint.toStdString();
  // By date: one bar per pivot, the percent change, no bins.
  f->HeaderClicked(2);
  f->SetBins(9);
  EXPECT_EQ(f->GraphTitle(), "Swing %");
  EXPECT_EQ(int(f->GraphValues().size()), f->List()->Count());
  EXPECT_TRUE(f->BinText(1).isEmpty());
}

TEST_F(SwingTableTest, StatisticsAgainstHandWorkedPercentiles)
{
  Build(false, 20);
  TfrmSwingTable* f = Form();
  f->SetLowerPercent(10);
  f->Pages()->setCurrentIndex(2);
  // The open last pivot is not listed, so every listed one has a swing after it.
  EXPECT_EQ(f->StatCount(0) + f->StatCount(1), f->List()->Count());
  EXPECT_EQ(f->StatCell(0, 0, 0), QString::asprintf("%.1f", 100.0 * 21 / 104.5));  // Min advance
  EXPECT_EQ(f->StatCell(0, 4, 0), QString::asprintf("%.1f", 100.0 * 31 / 99.5));   // Max advance
  EXPECT_EQ(f->StatCell(0, 0, 2), "3");  // the shortest advances: Monday to Thursday
  EXPECT_EQ(f->TimeHeading(0), "Advance in CDs");
  // No usable swings: empty cells.
  EXPECT_EQ(f->StatCell(1, 2, 0).isEmpty(), f->StatCount(1) == 0);
}

TEST_F(SwingTableTest, AsciiSaveAndPrintedTableHoldColumnsOneToTen)
{
  TfrmSwingTable* f = Form();
  const QString path = root_.FilePath("table.txt");
  f->AskSavePath = [&] { return path; };
  f->findChild<QPushButton*>("cmdAsciiSave")->click();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLocal8Bit(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  EXPECT_EQ(lines.first(), "Day Pivot Date  Price  H/L PRange  Swing%  CDs  Bars  CD Roc  Bar Roc  ");
  EXPECT_EQ(lines.size(), f->Grid()->rowCount() + 1);

  TPrintRecorder rec(root_.FilePath("x.pdf"));
  f->PrintTableTo(rec);
  EXPECT_TRUE(rec.texts.contains("Tessaline Swing File Table"));
  EXPECT_TRUE(rec.texts.contains("Bar Roc"));
  // Ten captions, then row 0's columns 1 to 10, then row 1 from column 1.
  const int at = int(rec.texts.indexOf("Day"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(rec.texts[at + 9], "Bar Roc");
  for (int c = 1; c <= 10; ++c)
    EXPECT_EQ(rec.texts[at + 9 + c], f->Grid()->Cell(0, c).trimmed()) << c;
  EXPECT_EQ(rec.texts[at + 20], f->Grid()->Cell(1, 1).trimmed());
}

TEST_F(SwingTableTest, NoPivotsKeepsTheTablePage)
{
  withoutSwings_ = true;
  Open(FixtureBars(Turns()));
  TAnswers answers;
  TfrmSwingTable f(box_->SwingsManager(), box_->Chart());
  f.show();
  EXPECT_EQ(answers.texts, std::vector<QString>{"No pivots available"});
  EXPECT_FALSE(f.Pages()->isEnabled());
  EXPECT_EQ(f.Grid()->rowCount(), 0);
}

TEST_F(SwingTableTest, BullWithoutPivotsReturnsToTable)
{
  Build(false, 20);
  TfrmSwingTable* f = Form();
  f->Pages()->setCurrentIndex(2);
  ASSERT_EQ(f->Pages()->currentIndex(), 2);
  View().SetRange(2, 3);  // nothing of the reference in view
  TAnswers answers;
  f->ChooseSwings(1);
  EXPECT_EQ(f->List() ? f->List()->Count() : 0, 0);
  EXPECT_EQ(f->Pages()->currentIndex(), 0);
}
