#pragma once
// Starting an installer of outside components and waiting for it.

#include <QString>
#include <QStringList>

// Starts the program (an absolute path; nothing is looked up on the search path
// or in the current folder) with the arguments and waits up to waitMs for it to
// end. False only when it was not started: a relative path, a missing program,
// or one that fails to start. A program still running after the wait counts as
// started and is left running.
bool RunAndWait(const QString& program, const QStringList& arguments, int waitMs = 3000);

// The QuoteCom components step of the update. The QuoteCom feed runs on its
// simulator here, so without a configured installer (an empty path) there is
// nothing to install: a log line says the step was skipped. A configured
// installer must be a file under the installation root and is started by its
// full path; anything else is refused with a log line. True when nothing was
// left undone.
bool InstallQuoteComComponents(const QString& root, const QString& installer);
