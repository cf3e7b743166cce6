#pragma once
// Bars of a chart as CSV: a header line, then one line a bar, fields joined by
// ',' with '.' as decimal mark and dates as yyyy-mm-dd whatever the locale.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;
class TChart;

// The file's bytes: the lines of bars first..last, each ended by '\n'.
QByteArray BarsCsvBytes(const TChart& chart, int32_t first, int32_t last);
// The lines of bars first..last (-1: the first bar, the last real bar).
QStringList BarsCsvLines(const TChart& chart, int32_t first, int32_t last);
// Writes the lines to the file, replacing it; false (logged) when it cannot.
bool WriteBarsCsv(const TChart& chart, int32_t first, int32_t last, const QString& path);
// Asks for a file in the Export folder and writes the bars; false when
// cancelled or not written.
bool ExportBarsToCsv(QWidget* owner, const TChart& chart, int32_t first, int32_t last);
