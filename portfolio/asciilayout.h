#pragma once
// The layout file of plain-text price files: 14 lines "key      = value" that
// tell the reader the delimiter, lines to skip, columns (from 1; 0 absent), the
// date and time formats, the extension and the price format code.

#include <QString>
#include <QStringList>

struct TAsciiLayout {
  QString delimiter = QStringLiteral("Comma");  // "Spaces", "Comma" or "Semicolon"
  int skip = 0;
  int date = 0, time = 0, open = 0, high = 0, low = 0, close = 0, volume = 0, openInt = 0;
  QString dateFormat;   // as listed, e.g. "MM/DD/CCYY"; empty: none chosen
  QString timeFormat;   // e.g. "HH:MM"
  QString extension = QStringLiteral("txt");
  QString priceFormat = QStringLiteral("0.0000");  // display name
};

const QStringList& AsciiDelimiterNames();
const QStringList& AsciiDateFormats();
const QStringList& AsciiTimeFormats();
const QStringList& AsciiPriceFormatNames();

// "_" for "Spaces" and names not listed, "," for "Comma", ";" for "Semicolon".
QString DelimiterChar(const QString& name);
// The name of a delimiter character; "Spaces" for one not listed.
QString DelimiterName(const QString& ch);
// The price code of a display format name; 4 for a name not listed.
int PriceFormatCode(const QString& name);
// The display name of a code; "0.0000" for a code not listed.
QString PriceFormatName(int code);

// The 14 lines of the layout file.
QStringList AsciiLayoutLines(const TAsciiLayout& layout);
// Reads lines back; keys without the blanks around "="; a format not listed
// reads as empty.
TAsciiLayout ParseAsciiLayout(const QStringList& lines, const TAsciiLayout& defaults = {});

// Writes the lines through a temporary file and a rename; false when the file
// could not be written.
bool SaveLayoutFile(const QString& path, const QStringList& lines);

// Where a layout is looked for, first found: folder/<base>.inf (when base is
// given), folder/txtinfo.inf, the parent's txtinfo.inf, root/txtinfo.inf.
// Empty when none exists.
QString FindLayoutFile(const QString& folder, const QString& base, const QString& root);
