#pragma once
// A result grid as a new spreadsheet workbook (.xlsx in the export folder),
// opened with the desktop's spreadsheet program.

#include <QString>
#include <QUrl>
#include <functional>

#include "core/widgets/qvgrid.h"

class QWidget;

// Writes the grid, its header as row 1: column widths of pixel width / 5, data
// cells bold in the colour function's font colour (white written as black,
// lime as green), the header row and first column on silver, columns after
// the first centred, hairline borders. Opens the file and answers its path;
// empty (and a message) when it cannot be written.
QString PasteGridToExcel(const TQvGrid& grid, const TGridCellColour& colour, QWidget* owner);

// Where opened workbooks go; tests record the address instead of opening it.
using TSpreadsheetOpener = std::function<void(const QUrl& url)>;
void SetSpreadsheetOpener(TSpreadsheetOpener opener);
