#pragma once
// Copying a ratio-set file straight into a VuZezo.Ini section, as the set
// buttons of the tool docks do: each row of the file's "set" element becomes
// R<i> ("1," or "0,", the value and "x" with each further value), Width<i>
// when the row has a width above 0 and Color<i> when it has a colour of 0 or
// more; other keys stay as they are. Last the set's name is written as
// CurrentSet of nameSection.

#include <QString>

enum class TSetCopy { kMissing, kNoSet, kUnreadable, kCopied };

// The whole file is checked before anything is written: malformed XML, a
// value that is no number or an entry the file cannot hold shows "Unable to
// open" with the path and writes nothing. A missing value is written "0".
TSetCopy CopySetToSection(const QString& path, const QString& section, const QString& setName,
                          const QString& nameSection);
