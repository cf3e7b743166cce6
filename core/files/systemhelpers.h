#pragma once
// The program's version text and deleting files by name or mask.

#include <QString>

// "ver " and the application version as four numbers joined by "." (missing
// parts are 0); empty when the application has no numeric version.
QString GetVersionText();

// Deletes a file, or every file matching a mask ("*", "?") in its folder.
// Nothing for an empty name. Folders are not deleted.
void ShellDeleteFile(const QString& path);
