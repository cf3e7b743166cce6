#pragma once
// The open and save file dialogs of the programs.

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// A filter of "description|mask[;mask]" pairs as Qt name filters
// ("description (mask mask)"); text without "|" is taken as Qt filters already.
QStringList DialogFilterToQt(const QString& filter);

// Sets up a dialog in `initialDir` with the filter, the default extension (with
// or without its dot) and a proposed file name. A proposed name that is not an
// absolute path must be a plain name of `initialDir`; one that is not is logged
// and left out. The open form accepts only files that exist; the save form asks
// nothing about overwriting.
void SetUpFileDialog(QFileDialog& dialog, bool save, const QString& initialDir,
                     const QString& filter, const QString& fileName, const QString& defaultExt);

// Modal dialogs; the chosen file's path, or empty when cancelled.
QString ExecuteOpenDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                          const QString& fileName, const QString& defaultExt);
QString ExecuteSaveDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                          const QString& fileName, const QString& defaultExt);
