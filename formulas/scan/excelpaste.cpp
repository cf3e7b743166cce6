/*
 * Writes a result grid to a time-stamped workbook through libxlsxwriter and hands the finished
 * file to an opener. Cells are visited column by column, each with a shared format, and written as
 * number or text. Failing to create or close the workbook shows a message and gives an empty path,
 * while failing to open the finished file is only logged. The opener is one process-wide function;
 * when none is set, the desktop's own is used.
 */
#include "formulas/scan/excelpaste.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"

namespace {

TSpreadsheetOpener& Opener()
{
  static TSpreadsheetOpener opener;
  return opener;
}

uint32_t Rgb(const QColor& c) { return uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue()); }

}  // namespace

void SetSpreadsheetOpener(TSpreadsheetOpener opener) { Opener() = std::move(opener); }

QString PasteGridToExcel(const TQvGrid& grid, const TGridCellColour& colour, QWidget*)
{
  const QString dir = GetExportDir();
  QString path = dir + QStringLiteral("/Scan %1.xlsx")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
  // Pastes within the same second would share a name. The five characters of ".xlsx" are cut and a
  // counter added: "-2.xlsx", and if that is taken too, "-2-3.xlsx".
  for (int n = 2; QFile::exists(path); ++n)
    path = path.left(path.size() - 5) + QStringLiteral("-%1.xlsx").arg(n);
  lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
  if (!book) {
    ShowMessageBox(QStringLiteral("Unable to write ") + path);
    return QString();
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  // One format per (font colour, silver, centred).
  std::map<std::tuple<uint32_t, bool, bool>, lxw_format*> formats;
  auto format = [&](uint32_t font, bool silver, bool centre) {
    // A new map entry starts as a null pointer, which marks a format still to be made. The
    // workbook owns the formats and frees them on closing.
    lxw_format*& f = formats[{font, silver, centre}];
    if (!f) {
      f = workbook_add_format(book);
      format_set_bold(f);
      format_set_font_color(f, font);
      if (silver) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, 0xC0C0C0);
      }
      if (centre)
        format_set_align(f, LXW_ALIGN_CENTER);
      format_set_border(f, LXW_BORDER_HAIR);
    }
    return f;
  };
  const std::vector<QStringList> rows = grid.Rows(true);
  for (int c = 0; c < grid.columnCount(); ++c) {
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), double(grid.columnWidth(c) / 5), nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
      const bool silver = r == 0 || c == 0;
      uint32_t font = 0x000000;
      if (!silver && colour) {
        const QColor q = colour(c, int(r));
        font = q.isValid() ? Rgb(q) : 0x000000;
        if (font == 0xFFFFFF)
          font = 0x000000;
        else if (font == 0x00FF00)
          font = 0x008000;
      }
      // libxlsxwriter reads colour 0 as not set, so black needs its own constant.
      lxw_format* f = format(font == 0 ? LXW_COLOR_BLACK : font, silver, c > 0);
      const QString text = rows[r].value(c);
      bool number = false;
      const double v = text.toDouble(&number);
      // "12.5" is written as a number; "3.1%" and "NA" do not parse and stay text, as does the
      // header row whatever it holds.
      if (number && r > 0)
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, f);
      else
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), f);
    }
  }
  // The file is put together on closing, so write errors show up here; the workbook is freed as
  // well.
  if (workbook_close(book) != LXW_NO_ERROR) {
    ShowMessageBox(QStringLiteral("Unable to write ") + path);
    return QString();
  }
  const QUrl url = QUrl::fromLocalFile(path);
  if (Opener())
    Opener()(url);
  else if (!QDesktopServices::openUrl(url))
    LogError(QStringLiteral("No spreadsheet program opened ") + path);
  return path;
}
