#pragma once
// The program's version text: "ver " and the four numbers of its version, or
// empty when the program carries none.

#include <QString>

// The four numbers joined by "." (for example "0.1.0.0"); empty without a version.
QString ProgramVersionNumbers();
// "ver " + ProgramVersionNumbers(), or empty.
QString ProgramVersionText();
