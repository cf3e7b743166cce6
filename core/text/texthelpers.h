#pragma once
// Text cutting and cleaning shared across the program.

#include <QString>
#include <QStringList>
#include <cstdint>

QString RemoveChar(const QString& s, QChar ch);
QString ReplaceChar(const QString& s, QChar ch, QChar by);
QString RemoveBlanks(const QString& s);
QString StripChar(QChar ch, const QString& s);
// As RemoveChar and RemoveBlanks, reading s only up to its first character code 0.
QString RemoveCharFrom(const QString& s, QChar ch);
QString RemoveBlanksFrom(const QString& s);

QString ByteToStr(uint8_t b);
QString ByteToStr(bool b);

// The file name without its folder ('/' or '\') and without everything from its first '.'.
QString FileNameNoExt(const QString& path);

// "," when s holds more than blanks, else empty.
QString CommaIfNotEmpty(const QString& s);

// head = text before the first sep, tail = text after it; without sep head = s, tail empty.
void SplitAtFirst(const QString& s, QChar sep, QString& head, QString& tail);

// Parts between the occurrences of sep; an empty s gives none, a trailing sep
// no empty last part.
QStringList SplitString(const QString& s, QChar sep);

// Trims s, then takes characters from its front until one of charSet, which is
// consumed; without one the whole text is taken and s ends empty.
QString NextToken(QString& s, const QString& charSet);

// The first four fields of a line split at tabs or commas, each trimmed.
// Always true.
bool SplitFourFields(const QString& line, QString& first, QString& second, QString& third,
                     QString& fourth);

// When s has 2 or more characters and its first ch stands at the second
// position or later: returns the text before it and leaves the text after it
// in s. Otherwise returns empty and s stays.
QString CutHead(QString& s, QChar ch);

// 0 when the shorter text equals the start of the longer one without regard to
// case, else nonzero (its sign means nothing).
int ComparePrefix(const QString& a, const QString& b);

// Interval names without duplicates: numbers ascending, then "DAILY", then the
// other words, "MONTHLY" last (words compared in upper case).
QStringList SortIntervalNames(const QStringList& names);
