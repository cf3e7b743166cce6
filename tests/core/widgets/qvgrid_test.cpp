#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>

#include "core/widgets/qvgrid.h"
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
  grid.PrintTo(pdf, "Title");
  EXPECT_GT(QFile(root.FilePath("out.pdf")).size(), 0);
}
