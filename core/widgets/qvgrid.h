#pragma once
// The grid of every report, scan, result and set table: a table of text cells
// whose rows sort by number where both cells hold numbers (either decimal
// mark), that saves itself as CSV and prints itself.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

class QPagedPaintDevice;

// Cell order of the grid: numbers by value and before text; text without
// regard to case.
bool GridCellLess(const QString& a, const QString& b);

// CSV text of rows of cells: comma separated, cells with a comma, a quote or a
// line break quoted (quotes doubled), CR LF line ends.
QString GridCsvText(const std::vector<QStringList>& rows);

// HTML table of rows of cells, row 0 the header; texts escaped.
QString GridHtmlText(const std::vector<QStringList>& rows);

// Colour of a cell by column and row, row 0 the header row.
using TGridCellColour = std::function<QColor(int column, int row)>;

class TQvGrid : public QTableWidget {
  Q_OBJECT

public:
  explicit TQvGrid(QWidget* parent = nullptr);

  // Row 0 of rows becomes the header captions when headerRow is set.
  void SetRows(const std::vector<QStringList>& rows, bool headerRow);
  // The cells, the header captions first when headerRow is set.
  std::vector<QStringList> Rows(bool headerRow) const;
  QString Cell(int row, int col) const;
  void SetCell(int row, int col, const QString& text);

  // Sorts the rows by the column, numbers by value.
  void SortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);

  // Writes the header and every row as CSV; false when the file cannot be
  // written (the old file is then left whole).
  bool SaveCsv(const QString& path) const;
  // The same for the columns that are not hidden, in the order shown.
  bool SaveShownCsv(const QString& path) const;
  // The columns that are not hidden, in the order the header shows them.
  std::vector<int> ShownColumns() const;
  // Paints the header and every row, titled, onto the pages of the device:
  // the given columns, in that order.
  void PrintTo(QPagedPaintDevice& device, const QString& title, const std::vector<int>& columns) const;
  // The shown columns, the title centred, each cell framed when borders is set.
  void PrintShownColumns(QPagedPaintDevice& device, const QString& title, bool borders) const;
  // Asks for a printer and prints the columns; false when cancelled.
  bool Print(const QString& title, const std::vector<int>& columns);

  // Lines printed under the title, before the grid.
  void SetPrintTitleLines(const QStringList& lines) { titleLines_ = lines; }
  QStringList PrintTitleLines() const { return titleLines_; }
  // Cell colours and bold cells, shown and printed; ApplyCellColours paints
  // the cells again after rows changed.
  void SetCellColours(TGridCellColour colour, bool bold);
  const TGridCellColour& CellColours() const { return colour_; }
  QColor CellColour(int column, int row) const;
  void ApplyCellColours();
  // The header and every row of the shown columns as an HTML table; false when
  // the file cannot be written.
  QString HtmlText() const;
  bool SaveHtml(const QString& path) const;

  // Any edit of a cell by the user.
signals:
  void CellEdited();

private:
  QStringList titleLines_;
  TGridCellColour colour_;
  bool bold_ = false;
};
