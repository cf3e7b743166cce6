#pragma once
// Entry lines of date files: "date [time], label, colour, thickness", an
// optional first line naming the date format, and comment lines starting
// with an apostrophe. One reader and one writer for the date-file tool and
// the date editor.

#include <QString>
#include <vector>

#include "core/text/colors.h"
#include "core/time/datetime.h"

struct TDateFileEntry {
  TDateTime Date = 0;
  bool DateOnly = true;
  QString Text;
  TColor Color = 0;
  int32_t Width = 1;
};

// The colour named "cl" + name (any case), or the default.
TColor NamedColor(const QString& name, TColor def);
// The name written for a colour (without "cl"); empty when it has none.
QString ColorIdentifier(TColor color);

// The format line of a date file's text: the first line that is not a
// comment, when it begins with a letter; empty otherwise.
QString DateFileFormat(const QString& text);
// Reads one entry line against the file's format (empty: none); false when
// the date or time cannot be read. A colour field that names no colour
// gives defaultColor; a missing or unreadable thickness gives 1.
bool ParseDateFileLine(const QString& line, const QString& format, TColor defaultColor, TDateFileEntry& entry);
// The dated entries of a date file's text; lines that do not read are skipped.
std::vector<TDateFileEntry> ParseDateFileText(const QString& text, TColor defaultColor);
// The entry line of an entry: in the file's format when it has one, else
// yyyy-mm-dd with a 24-hour hh:mm.
QString DateFileLine(const TDateFileEntry& entry, const QString& format);
