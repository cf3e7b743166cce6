#pragma once
// File names typed by the user become files of one folder only.

#include <QString>

// The path of `name` inside `folder` ('/' between them). A name that is empty or
// blank, "." or "..", or holds "/", "\" or a NUL character is refused: the result
// is empty and `message` says why (it is cleared on success).
QString SafeFileNameInFolder(const QString& folder, const QString& name, QString& message);
