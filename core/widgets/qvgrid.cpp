/*
 * Shows rows of text in a table, sorts them, and writes them out as CSV, HTML or printed pages.
 * Each output starts from Rows(true), whose row 0 holds the column headings, and picks cells by
 * logical column number. SaveCsv writes all columns in logical order; SaveShownCsv, HtmlText and
 * PrintShownColumns take the visible ones in screen order from ShownColumns, and PrintTo those its
 * caller names. Cells made here are TGridItem objects, so sorting goes through GridCellLess. Cell
 * colours come from a callback that counts rows with the headings as row 0.
 */
#include "core/widgets/qvgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

#include "core/text/numberhelpers.h"

namespace {

bool AsNumber(const QString& s, double& v)
{
  const QString t = s.trimmed();
  return !t.isEmpty() && TryStrToFloatAnySep(t, v);
}

// Items that order by GridCellLess.
class TGridItem : public QTableWidgetItem {
public:
  explicit TGridItem(const QString& text) : QTableWidgetItem(text) { setTextAlignment(Qt::AlignCenter); }
  bool operator<(const QTableWidgetItem& other) const override { return GridCellLess(text(), other.text()); }
  // The table clones its prototype when it needs a new item, for example for an edit in an empty
  // cell; without this override such a cell would sort as plain text.
  QTableWidgetItem* clone() const override { return new TGridItem(text()); }
};

QString CsvCell(const QString& c)
{
  // Quotes are needed only around a comma, a quote or a line break; a quote inside is doubled, so
  // 5" pipe becomes "5"" pipe".
  if (!c.contains(',') && !c.contains('"') && !c.contains('\n') && !c.contains('\r'))
    return c;
  QString q = c;
  q.replace('"', QStringLiteral("\"\""));
  return '"' + q + '"';
}

}  // namespace

// Compares as numbers when both texts are numbers, so 9 comes before 10. A number comes before
// text, and an empty cell counts as text. Mixed pairs need this fixed rank, as sorting relies on a
// consistent order.
bool GridCellLess(const QString& a, const QString& b)
{
  double x = 0, y = 0;
  const bool na = AsNumber(a, x), nb = AsNumber(b, y);
  if (na && nb)
    return x < y;
  if (na != nb)
    return na;
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) < 0;
}

QString GridCsvText(const std::vector<QStringList>& rows)
{
  QString out;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (const QString& c : row)
      cells << CsvCell(c);
    out += cells.join(',') + QStringLiteral("\r\n");
  }
  return out;
}

TQvGrid::TQvGrid(QWidget* parent) : QTableWidget(parent)
{
  setItemPrototype(new TGridItem(QString()));
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
    if (!signalsBlocked())
      emit CellEdited();
  });
}

void TQvGrid::SetRows(const std::vector<QStringList>& rows, bool headerRow)
{
  // Holds back itemChanged while the table is filled, so loading does not count as an edit and
  // raise CellEdited.
  const QSignalBlocker block(this);
  clear();
  int cols = 0;
  for (const QStringList& r : rows)
    cols = std::max(cols, int(r.size()));
  const int first = headerRow && !rows.empty() ? 1 : 0;
  setColumnCount(cols);
  setRowCount(int(rows.size()) - first);
  if (first)
    setHorizontalHeaderLabels(rows[0]);
  // The widest row sets the column count; value(c) gives shorter rows empty cells.
  for (size_t r = size_t(first); r < rows.size(); ++r)
    for (int c = 0; c < cols; ++c)
      setItem(int(r) - first, c, new TGridItem(rows[r].value(c)));
}

std::vector<QStringList> TQvGrid::Rows(bool headerRow) const
{
  std::vector<QStringList> rows;
  if (headerRow) {
    QStringList h;
    for (int c = 0; c < columnCount(); ++c) {
      const QTableWidgetItem* it = horizontalHeaderItem(c);
      h << (it ? it->text() : QString());
    }
    rows.push_back(h);
  }
  for (int r = 0; r < rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < columnCount(); ++c)
      row << Cell(r, c);
    rows.push_back(row);
  }
  return rows;
}

QString TQvGrid::Cell(int row, int col) const
{
  const QTableWidgetItem* it = item(row, col);
  return it ? it->text() : QString();
}

void TQvGrid::SetCell(int row, int col, const QString& text)
{
  if (QTableWidgetItem* it = item(row, col))
    it->setText(text);
  else
    setItem(row, col, new TGridItem(text));
}

void TQvGrid::SortByColumn(int column, Qt::SortOrder order)
{
  sortItems(column, order);
}

bool TQvGrid::SaveCsv(const QString& path) const
{
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  // QSaveFile replaces the target only at commit, so a failed or short write leaves the old file
  // as it was.
  const QByteArray data = GridCsvText(Rows(true)).toUtf8();
  return f.write(data) == data.size() && f.commit();
}

bool TQvGrid::SaveShownCsv(const QString& path) const
{
  const std::vector<int> shown = ShownColumns();
  std::vector<QStringList> rows;
  for (const QStringList& row : Rows(true)) {
    QStringList cells;
    for (int c : shown)
      cells << row.value(c);
    rows.push_back(cells);
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  const QByteArray data = GridCsvText(rows).toUtf8();
  return f.write(data) == data.size() && f.commit();
}

std::vector<int> TQvGrid::ShownColumns() const
{
  std::vector<int> shown;
  const QHeaderView* header = horizontalHeader();
  for (int v = 0; v < columnCount(); ++v) {
    // Walks screen positions, so dragged columns come out as seen: with C moved before A and B,
    // and B hidden, the result is 2, 0.
    const int c = header->logicalIndex(v);
    if (c >= 0 && !isColumnHidden(c))
      shown.push_back(c);
  }
  return shown;
}

void TQvGrid::PrintTo(QPagedPaintDevice& device, const QString& title, const std::vector<int>& columns) const
{
  QPainter p(&device);
  if (bold_) {
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
  }
  const QFontMetrics fm(p.font());
  const int line = fm.height() + 4;
  const int width = device.width();
  const int height = device.height();
  // At least 1 as the divisor, for an empty column list.
  const int colWidth = width / std::max(int(columns.size()), 1);
  int y = line;
  p.drawText(0, y, title);
  y += line;
  for (const QString& text : titleLines_) {
    // An empty title line still takes its place.
    if (!text.isEmpty())
      p.drawText(0, y, text);
    y += line;
  }
  const std::vector<QStringList> rows = Rows(true);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (y + line > height) {
      device.newPage();
      y = line;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      // y is the text's base line in this method, so the cell starts one ascent above it.
      const QRect cell(int(i) * colWidth, y - fm.ascent(), colWidth, line);
      const QColor c = CellColour(columns[i], int(r));
      if (c.isValid() && c != Qt::white)
        p.fillRect(cell, c);
      p.drawText(cell, Qt::AlignCenter, rows[r].value(columns[i]));
    }
    y += line;
  }
}

void TQvGrid::SetCellColours(TGridCellColour colour, bool bold)
{
  colour_ = std::move(colour);
  bold_ = bold;
  ApplyCellColours();
}

QColor TQvGrid::CellColour(int column, int row) const
{
  return colour_ ? colour_(column, row) : QColor();
}

void TQvGrid::ApplyCellColours()
{
  if (!colour_ && !bold_)
    return;
  const QSignalBlocker block(this);
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) {
      QTableWidgetItem* it = item(r, c);
      // A cell without an item has nowhere to keep a colour or font, so it gets an empty one.
      if (!it) {
        it = new TGridItem(QString());
        setItem(r, c, it);
      }
      // The callback counts the headings as row 0, so table row 0 asks for row 1, as in PrintTo.
      const QColor colour = CellColour(c, r + 1);
      // An empty brush gives the cell back its default background.
      it->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
      QFont f = it->font();
      f.setBold(bold_);
      it->setFont(f);
    }
}

QString GridHtmlText(const std::vector<QStringList>& rows)
{
  QString out = QStringLiteral("<html><body><table border=\"1\">\n");
  for (size_t r = 0; r < rows.size(); ++r) {
    out += QStringLiteral("<tr>");
    const QString tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
    // Both texts go into one arg call, so a "%1" inside a cell stays as it is; escaping keeps "<"
    // and "&" as text.
    for (const QString& cell : rows[r])
      out += QStringLiteral("<%1>%2</%1>").arg(tag, cell.toHtmlEscaped());
    out += QStringLiteral("</tr>\n");
  }
  out += QStringLiteral("</table></body></html>\n");
  return out;
}

QString TQvGrid::HtmlText() const
{
  const std::vector<int> shown = ShownColumns();
  std::vector<QStringList> rows;
  for (const QStringList& row : Rows(true)) {
    QStringList cells;
    for (int c : shown)
      cells << row.value(c);
    rows.push_back(cells);
  }
  return GridHtmlText(rows);
}

bool TQvGrid::SaveHtml(const QString& path) const
{
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  const QByteArray data = HtmlText().toUtf8();
  return f.write(data) == data.size() && f.commit();
}

void TQvGrid::PrintShownColumns(QPagedPaintDevice& device, const QString& title, bool borders) const
{
  const std::vector<int> shown = ShownColumns();
  QPainter p(&device);
  const QFontMetrics fm(p.font());
  const int line = fm.height() + 4;
  const int width = device.width();
  const int height = device.height();
  const int colWidth = width / std::max(int(shown.size()), 1);
  int y = 0;
  p.drawText(QRect(0, y, width, line), Qt::AlignCenter, title);
  // Here y is the top of a row, unlike PrintTo; the title's line and one blank line come first.
  y += 2 * line;
  const std::vector<QStringList> rows = Rows(true);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (y + line > height) {
      device.newPage();
      y = 0;
    }
    for (size_t i = 0; i < shown.size(); ++i) {
      const QRect cell(int(i) * colWidth, y, colWidth, line);
      p.drawText(cell, Qt::AlignCenter, rows[r].value(shown[i]));
      if (borders)
        p.drawRect(cell);
    }
    y += line;
  }
}

bool TQvGrid::Print(const QString& title, const std::vector<int>& columns)
{
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  // Cancelling prints nothing and returns false.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  PrintTo(printer, title, columns);
  return true;
}
