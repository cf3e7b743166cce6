#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QPdfWriter>

#include "core/widgets/qvgrid.h"
#include "support/printrecorder.h"
#include "support/testsupport.h"

TEST(QvGridTest, SortsNumbersByValueWithEitherMark)
{
  TQvGrid grid;
  grid.SetRows({{"Key", "Name"}, {"  10", "a"}, {"   9", "b"}, {"-2,5", "c"}, {"x", "d"}, {"1.25", "e"}}, true);
  grid.SortByColumn(0);
  QStringList order;
  for (int r = 0; r < grid.rowCount(); ++r)
    order << grid.Cell(r, 1);
  EXPECT_EQ(order, (QStringList{"c", "e", "b", "a", "d"}));
  EXPECT_TRUE(GridCellLess("B", "c"));
  EXPECT_FALSE(GridCellLess("c", "B"));
}

TEST(QvGridTest, SavesCsvAndPrints)
{
  TTempRoot root;
  TQvGrid grid;
  grid.SetRows({{"Date", "Note"}, {"2024-01-02", "a, \"b\""}, {"2024-01-03", ""}}, true);
  const QString path = root.FilePath("out.csv");
  ASSERT_TRUE(grid.SaveCsv(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "Date,Note\r\n2024-01-02,\"a, \"\"b\"\"\"\r\n2024-01-03,\r\n");
  EXPECT_FALSE(grid.SaveCsv(root.FilePath("missing/out.csv")));

  bool edited = false;
  QObject::connect(&grid, &TQvGrid::CellEdited, [&edited] { edited = true; });
  grid.SetCell(0, 1, "changed");
  EXPECT_TRUE(edited);

  QPdfWriter pdf(root.FilePath("out.pdf"));
  grid.PrintTo(pdf, "Title", grid.ShownColumns());
  EXPECT_GT(QFile(root.FilePath("out.pdf")).size(), 0);
}

// Printing takes the columns it is given: the shown ones in header order leave
// out a hidden column and follow a moved one; rows print as the grid holds them.
TEST(QvGridTest, PrintsTheGivenColumnsInTheirOrder)
{
  TTempRoot root;
  TQvGrid grid;
  grid.SetRows({{"A", "B", "C", "D"}, {"a1", "b1", "c1", "d1"}, {"a2", "b2", "c2", "d2"}}, true);
  grid.setColumnHidden(1, true);
  grid.horizontalHeader()->moveSection(3, 0);  // D shows first
  grid.SortByColumn(0, Qt::DescendingOrder);
  ASSERT_EQ(grid.ShownColumns(), (std::vector<int>{3, 0, 2}));
  TPrintRecorder printed(root.FilePath("unused.pdf"));
  grid.PrintTo(printed, "Title", grid.ShownColumns());
  EXPECT_EQ(printed.texts, (QStringList{"Title", "D", "A", "C", "d2", "a2", "c2", "d1", "a1", "c1"}));

  TPrintRecorder all(root.FilePath("unused.pdf"));
  grid.PrintTo(all, "Title", {0, 1});
  EXPECT_EQ(all.texts, (QStringList{"Title", "A", "B", "a2", "b2", "a1", "b1"}));
}
