/*
 * Checks the grid's sorting, CSV output and printing. SetRows with true takes the first row as the
 * header; the others become data rows numbered from 0. PrintTo gets the columns to print from the
 * caller, usually from ShownColumns, and takes the rows in their current sort order. A print
 * recorder stands in for the printer and keeps the texts, their places, the bold flags and the
 * fills, so that the tests can compare them.
 */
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
  // The second column's letters tell where each row went: -2,5, 1.25, 9, 10 and then x. Comma and
  // point both work as the decimal mark, leading blanks do not matter, and text that is no number
  // comes last.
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
  // A field with a comma or a quote is put in quotes and its own quotes are doubled. Lines end in
  // CR LF, and the empty last field still leaves its comma.
  EXPECT_EQ(f.readAll(), "Date,Note\r\n2024-01-02,\"a, \"\"b\"\"\"\r\n2024-01-03,\r\n");
  // The folder does not exist, so the file cannot be opened and the answer is false.
  EXPECT_FALSE(grid.SaveCsv(root.FilePath("missing/out.csv")));

  bool edited = false;
  QObject::connect(&grid, &TQvGrid::CellEdited, [&edited] { edited = true; });
  grid.SetCell(0, 1, "changed");
  EXPECT_TRUE(edited);

  QPdfWriter pdf(root.FilePath("out.pdf"));
  grid.PrintTo(pdf, "Title", grid.ShownColumns());
  // Looks only at whether something was written; the printed content is checked by the tests
  // below.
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
  // The numbers are the original column numbers, not places on the screen: D is still 3 after its
  // move to the front, and the hidden B (1) is missing.
  ASSERT_EQ(grid.ShownColumns(), (std::vector<int>{3, 0, 2}));
  TPrintRecorder printed(root.FilePath("unused.pdf"));
  grid.PrintTo(printed, "Title", grid.ShownColumns());
  EXPECT_EQ(printed.texts, (QStringList{"Title", "D", "A", "C", "d2", "a2", "c2", "d1", "a1", "c1"}));

  TPrintRecorder all(root.FilePath("unused.pdf"));
  // An explicit list wins over the header: the hidden B is printed and the moved D is left out.
  // The descending sort still applies.
  grid.PrintTo(all, "Title", {0, 1});
  EXPECT_EQ(all.texts, (QStringList{"Title", "A", "B", "a2", "b2", "a1", "b1"}));
}

// Title lines print under the title and before the header; cell colours and
// bold print as shown: each coloured cell filled behind its own text, white
// and uncoloured cells not filled at all.
TEST(QvGridTest, PrintsTitleLinesColoursAndBold)
{
  TTempRoot root;
  TQvGrid grid;
  grid.SetRows({{"Name", "ROC"}, {"Standard", "2.0%"}, {"Up", "3.1%"}, {"Down", "1.9%"}}, true);
  // The empty first line prints no text, so the expected texts below have just one line between
  // title and header.
  grid.SetPrintTitleLines({QString(), QStringLiteral("Portfolio - Scans")});
  struct TCase {
    int column, row;   // row 0 the header
    QColor colour;
  } cases[] = {{1, 2, Qt::green}, {1, 3, Qt::red}, {0, 0, QColor(0xC0, 0xC0, 0xC0)}};
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold);
    // The colour function counts rows with the header as 0, so "Standard" is row 1. That row
    // answers white and the remaining cells an invalid colour; neither may be filled.
    grid.SetCellColours(
        [&cases](int column, int row) {
          for (const TCase& c : cases)
            if (c.column == column && c.row == row)
              return c.colour;
          return row == 1 ? QColor(Qt::white) : QColor();
        },
        bold);
    TPrintRecorder printed(root.FilePath("unused.pdf"));
    grid.PrintTo(printed, "Title", {0, 1});
    EXPECT_EQ(printed.texts, (QStringList{"Title", "Portfolio - Scans", "Name", "ROC", "Standard", "2.0%", "Up",
                                          "3.1%", "Down", "1.9%"}));
    // Places and texts are matched by index below, so they must be equally many.
    ASSERT_EQ(printed.places.size(), size_t(printed.texts.size()));
    EXPECT_LT(printed.places[0].y(), printed.places[1].y());
    EXPECT_LT(printed.places[1].y(), printed.places[2].y());
    for (bool b : printed.bold)
      EXPECT_EQ(b, bold);
    // One fill for each entry in cases; one too many would mean that a white or uncoloured cell
    // was painted.
    ASSERT_EQ(printed.fills.size(), std::size(cases));
    for (const TCase& c : cases) {
      // Rows(true) includes the header, so its row numbers agree with those in cases.
      const QString text = grid.Rows(true)[size_t(c.row)][c.column];
      // The search starts at 2 to pass over the title and the title line.
      const qsizetype at = printed.texts.indexOf(text, 2);
      ASSERT_GE(at, 0) << text.toStdString();
      int found = 0;
      // Looks for the fills lying behind the text. The point is moved one unit right and one up
      // from the text's place, so that it falls inside the cell and not on its edge.
      for (const TPrintRecorder::TFill& f : printed.fills)
        if (f.rect.contains(printed.places[size_t(at)] + QPointF(1, -1))) {
          ++found;
          EXPECT_EQ(f.colour, c.colour) << text.toStdString();
        }
      EXPECT_EQ(found, 1) << text.toStdString();
    }
  }
}
